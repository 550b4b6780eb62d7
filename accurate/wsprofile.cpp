// wsprofile: the critical and normal depths to 1e-12 and the profile's
// distances by adaptive quadrature of dx/dy from the control depth.
#include "accurate/wsprofile.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace accurate {

WsChannel WsChannel::of(const RunView& run, int set) {
  return {run.text("UNIT", set),   run.single("XL", set), run.single("B", set),  run.single("Z", set),
          run.single("RN", set),  run.single("S0", set), run.single("Q", set), run.single("YD", set)};
}

bool WsChannel::physical() const { return Q > 0 && B >= 0 && Z >= 0 && B + Z > 0 && RN > 0; }

double WsChannel::perimeter(double y) const { return B + 2 * y * std::sqrt(Z * Z + 1); }

double WsChannel::froude2(double y) const {
  double a = area(y);
  return Q * Q * (B + 2 * Z * y) / (G() * (a * a * a));
}

double WsChannel::friction(double y) const {
  double n = si() ? RN : RN / 1.486;
  // P^e_p / A^e_a = (P/A)^e_p / A^(e_a - e_p), with (P/A)^e_p as one
  // exponential of a logarithm where the exponents differ by 2, as 3.333
  // and 1.333 (and 10/3 and 4/3) do: within a few units of 1e-16 of the
  // two powers, at half their cost.
  double p = perimeter(y), a = area(y);
  double ratio = std::fabs(e_a - e_p - 2) < 1e-12 && p > 0 && a > 0 ? std::exp(e_p * std::log(p / a)) / (a * a)
                                                                    : std::pow(p, e_p) / std::pow(a, e_a);
  return n * n * Q * Q * ratio;
}

double WsChannel::energy(double y) const { return y + Q * Q / (2 * G() * area(y) * area(y)); }

double WsChannel::force(double y) const { return GAM() * (y * y * (B / 2 + Z * y / 3) + Q * Q / (G() * area(y))); }

std::optional<double> WsChannel::critical_depth() const {
  if (!physical()) return std::nullopt;
  auto excess = [this](double y) { return 1 - froude2(y); };  // rises through 0 at the critical depth
  double guess = B > 0 ? std::cbrt(Q * Q / (G() * B * B)) : std::pow(2 * Q * Q / (G() * Z * Z), 0.2);
  return root_near(excess, guess);
}

namespace {
// Where the search for a normal depth starts: the wide rectangle's normal
// depth, (n Q / (B sqrt(S0)))^0.6, of the bottom width (or of the side
// slope for a triangle).
double normal_guess(const WsChannel& ch) {
  double n = ch.si() ? ch.RN : ch.RN / 1.486;
  return std::pow(n * ch.Q / ((ch.B > 0 ? ch.B : ch.Z) * std::sqrt(ch.S0)), 0.6);
}
}  // namespace

std::optional<double> WsChannel::normal_depth() const {
  if (!physical() || !(S0 > 0)) return std::nullopt;
  auto excess = [this](double y) { return S0 - friction(y); };  // rises through 0 at the normal depth
  return root_near(excess, normal_guess(*this));
}

namespace {
// Thrown by a distance integral that would cost more than its budget of
// dx/dy values (noise near the normal depth); caught within this file.
struct TooCostly {};
constexpr long kDistanceBudget = 200000;
}  // namespace

double WsChannel::distance(double from, double to, double size) const {
  auto f = [this](double y) { return dxdy(y); };
  double lo = std::min(from, to), hi = std::max(from, to);
  if (!(hi > lo)) return 0;
  // Relative to the distance's size, as one 15-point rule gives it unless
  // the caller knows it: near the normal depth S0 - Sf cancels, and dx/dy
  // carries noise that an absolute bound would chase for ever.
  if (!(size > 0)) size = std::fabs(quadrature(f, lo, hi, HUGE_VAL, kDistanceBudget).value);
  Quadrature q = quadrature(f, lo, hi, 1e-10 * size + 1e-12, kDistanceBudget);
  if (!q.resolved && !std::isnan(q.value)) throw TooCostly{};
  return from <= to ? q.value : -q.value;
}

WsChannel::Profile WsChannel::simpson_profile(double yd, double sg, double dy, int n) const {
  Profile p;
  double x = 0, y = yd;
  double at_y = dxdy(y);  // dx/dy at a pair's start: the last pair's end
  // Pairs of increments until n are taken or the distance passes XL.
  for (int i = 1; i <= n; i += 2) {
    double y1 = yd + i * sg * dy, y2 = yd + (i + 1) * sg * dy;
    const double at_y2 = dxdy(y2);
    double dx = (at_y + at_y2 + 4 * dxdy(y1)) * dy / 3;
    x += dx;
    p.pairs.push_back({y, y1, y2, dx, x});
    if (x > XL) {
      p.passed = true;
      p.y_at_xl = dx != 0 ? y2 - (x - XL) * sg * 2 * dy / dx : y2;
      return p;
    }
    y = y2;
    at_y = at_y2;
    p.x_last = x;
    p.y_last = y;
  }
  return p;
}

namespace {

// A bound, in units of 2^-24, for the absolute roundoff of the program's
// single-precision dx/dy at depth y: the Froude term carries about five
// roundings (the stored area cubed, g, the side slope), the friction term
// about eight (area^3.333, perimeter^1.333, n^2/S0); 1 - Fr^2, 1 - Sf/S0
// and their quotient are each rounded once more, and the depth itself is
// off by up to one unit of y (its storage and the rounded increment).
double dxdy_roundoff_units(const WsChannel& ch, double y) {
  double fr2 = ch.froude2(y), sf = ch.friction(y);
  double fc = 1 - fr2, fs = 1 - sf / ch.S0, f = fc / (ch.S0 * fs);
  double h = 1e-6 * y;
  double slope = (ch.dxdy(y + h) - ch.dxdy(y - h)) / (2 * h);
  return (5 * fr2 + std::fabs(fc)) / std::fabs(ch.S0 * fs) +
         std::fabs(f) * (8 * sf / ch.S0 + std::fabs(fs)) / std::fabs(fs) + 2 * std::fabs(f) + 2 * std::fabs(slope) * y;
}

}  // namespace

double distance_roundoff(const WsChannel& ch, const WsChannel::Profile& profile, double dy) {
  const double u = std::ldexp(1.0, -24);
  double roundoff = 0;
  // A pair starts where the one before it ends: its first depth's units are
  // that one's last.
  double last_y = NAN, last_units = 0;
  // Every pair once.
  for (const WsChannel::Pair& pair : profile.pairs) {
    double first = pair.y0 == last_y ? last_units : dxdy_roundoff_units(ch, pair.y0);
    last_y = pair.y2;
    last_units = dxdy_roundoff_units(ch, pair.y2);
    roundoff += std::fabs(dy) / 3 * (first + 4 * dxdy_roundoff_units(ch, pair.y1) + last_units) * u +
                3 * std::fabs(pair.dx) * u + std::fabs(pair.x) * u;
  }
  return std::isfinite(roundoff) ? roundoff : 0;
}

namespace {

// The work of ch.normal_depth() where the channel has one, counted as that
// search counts it, without working out the depth to the end: its bracket
// and halvings ask the same signs of S0 - Sf, and where a depth lies
// clearly apart from the normal depth (found first by a few Newton steps
// from `near`, a depth close to it) its sign is known without Sf. Within
// 1e-12 of the depth, and wherever that depth is in doubt, the search asks
// S0 - Sf itself. S0 - Sf rises with the depth, by at least 2 S0 / y
// per unit of depth, so its roundoff (some 1e-15 of S0) turns its sign
// only within about 1e-15 of the depth.
void charge_normal_depth(const WsChannel& ch, double near) {
  auto excess = [&ch](double y) { return ch.S0 - ch.friction(y); };
  const double dp = 2 * std::sqrt(ch.Z * ch.Z + 1);
  double y = near;
  // At most 8 Newton steps: from a depth within 1e-3 three reach roundoff.
  for (int step = 0; step < 8 && y > 0 && std::isfinite(y); ++step) {
    double sf = ch.friction(y), a = ch.area(y);
    double slope = sf * (ch.e_p * dp / ch.perimeter(y) - ch.e_a * (ch.B + 2 * ch.Z * y) / a);  // dSf/dy
    double next = y + (ch.S0 - sf) / slope;
    bool settled = std::fabs(next - y) <= 1e-15 * y;
    y = next;
    if (settled) break;
  }
  // The depth, unless S0 - Sf fails to change sign within 1e-13 of it.
  const bool sure = y > 0 && std::isfinite(y) && excess(y * (1 - 1e-13)) < 0 && excess(y * (1 + 1e-13)) > 0;
  auto sign = [&](double at) {
    if (sure && std::fabs(at - y) > 1e-12 * y && at > 1e-20 * y && at < 1e20 * y) return at - y;
    return excess(at);
  };
  root_near(sign, normal_guess(ch));
}

// The depth rows of one set: normal depth (if printed) and critical depth.
void depth_rows(const RunView& run, int set, const WsChannel& ch, std::optional<double> yc, std::optional<double> yn,
                std::vector<Row>& out) {
  if (const Result* printed = run.result("YN", set)) {
    const double half = 40.0 / 65536;  // half the last bracket of 15 halvings of [0, 40]
    std::string reason;
    if (!yn) {
      reason = "no normal depth: the discharge, roughness, width and slope must be positive";
    } else if (*yn > 40 - half) {
      reason = "the normal depth " + shown(*yn, "%.6g") + " lies above the bracket [0, 40]";
    } else if (*yn < 2 * half) {
      reason = "the normal depth " + shown(*yn, "%.6g") + " lies below the last bracket's width 0.0012";
    } else {
      WsChannel exact = ch;
      exact.e_p = 4.0 / 3;
      exact.e_a = 10.0 / 3;
      reason = "15 halvings of [0, 40]: the last bracket is 0.0012 wide";
      // The exact exponents' depth is for the reason alone; its work is
      // counted all the same.
      std::optional<double> yn_exact;
      if (reasons_wanted())
        yn_exact = exact.normal_depth();
      else
        charge_normal_depth(exact, *yn);
      if (yn_exact)
        reason += "; with 4/3 and 10/3 instead of 1.333 and 3.333 the normal depth is " + shown(*yn_exact, "%.8f") +
                  ", " + shown(std::fabs(*yn_exact - *yn), "%.6f") + (*yn_exact > *yn ? " higher" : " lower");
    }
    double allowed = yn ? half + printed->half_unit() + 4 * single_ulp(*yn) : 0;
    out.push_back(row(*printed, "normal depth YN", ch.si() ? "m" : "ft", yn, allowed, reason));
  }
  if (const Result* printed = run.result("YC", set)) {
    const double half = 30.0 / 65536;  // half the last bracket of 15 halvings of [0, 30]
    std::string reason;
    if (!yc) {
      reason = "no critical depth: the discharge, width and slope must be positive";
    } else if (*yc > 30 - half) {
      reason = "the critical depth " + shown(*yc, "%.6g") + " lies above the bracket [0, 30]";
    } else if (*yc < 2 * half) {
      reason = "the critical depth " + shown(*yc, "%.6g") + " lies below the last bracket's width 0.00092";
    } else {
      reason = "15 halvings of [0, 30]: the last bracket is 0.00092 wide, so 3 decimals are right";
    }
    double allowed = yc ? half + printed->half_unit() + 4 * single_ulp(*yc) : 0;
    out.push_back(row(*printed, "critical depth YC", ch.si() ? "m" : "ft", yc, allowed, reason));
  }
}

bool between(double y, double a, double b) { return std::min(a, b) <= y && y <= std::max(a, b); }

// The program's own control, direction and step of a set, from its stored
// depths (YN absent: 3 YC, as the program takes it on a bed that is not
// sloping down).
struct Stepping {
  float YD;
  int n;
  float sg, dy;
  bool to_critical;  // toward the critical depth, else toward the normal depth
};
Stepping program_stepping(const WsChannel& ch, const Result& yc, const Result* yn) {
  const float YC = static_cast<float>(yc.value);
  const float YN = yn ? static_cast<float>(yn->value) : 3 * YC;
  Stepping s{ch.YD == 0 ? YC : static_cast<float>(ch.YD), 30, 1, 0, false};
  if (YN >= YC && s.YD >= YC) {
    s.sg = -1, s.dy = (s.YD - YN) * 0.998f / s.n;
  } else if (YN >= YC) {
    s.dy = (YC - s.YD) / s.n, s.to_critical = true;
  } else if (s.YD > YC) {
    s.sg = -1, s.dy = (s.YD - YC) / s.n, s.to_critical = true;
  } else {
    s.n = 60, s.dy = (YN - s.YD) * 0.998f / s.n;
  }
  return s;
}

// The row of a profile's end: the distance of its last row, or the depth
// at the channel length.
void end_row(const RunView& run, int set, const WsChannel& ch, std::optional<double> yc, std::optional<double> yn,
             std::vector<Row>& out) {
  const Result* printed_x = run.result("XEND", set);
  const Result* printed_y = run.result("YXL", set);
  const Result* printed = printed_x ? printed_x : printed_y;
  const Result* program_yc = run.result("YC", set);
  if (printed == nullptr || program_yc == nullptr) return;
  const char* quantity = printed_x ? "distance of the profile's last row" : "depth at the channel length";
  const std::string unit = ch.si() ? "m" : "ft";
  auto none = [&](const std::string& reason) {
    out.push_back(row(*printed, quantity, unit, std::nullopt, 0, reason));
  };
  if (!yc) return none("no critical depth: the discharge, width and slope must be positive");

  const auto [YD, n, sg, dy, to_critical] = program_stepping(ch, *program_yc, run.result("YN", set));
  const WsChannel::Profile method = ch.simpson_profile(YD, sg, dy, n);
  if (method.pairs.empty()) return;
  const double roundoff = distance_roundoff(ch, method, dy);

  // The same physical profile: from the control depth (the accurate critical
  // depth where the data ask for it) to the critical depth, or to the depth
  // the program's last row reaches short of the normal depth.
  const double start = ch.YD == 0 ? *yc : ch.YD;
  const double last = static_cast<double>(YD) + n * sg * static_cast<double>(dy);
  double target = to_critical ? *yc : last;
  if (yn && !to_critical && between(*yn, start, target)) {
    // The last row lies past the normal depth, which the profile never
    // reaches; a depth at the channel length short of it may exist still.
    if (printed_x)
      return none("the normal depth " + shown(*yn, "%.6g") + " lies between the control depth " + shown(start, "%.6g") +
                  " and the last depth " + shown(last, "%.6g") + ": the profile never reaches it");
    target = *yn + (start < *yn ? -1 : 1) * 1e-5 * *yn;  // dx/dy is noise closer to it
  }
  if (!to_critical && between(*yc, start, target) && *yc != start)
    return none("the critical depth " + shown(*yc, "%.6g") + " lies between the control depth " +
                shown(start, "%.6g") + " and the last depth " + shown(last, "%.6g"));
  // The distance from the control to depth y, as the integral from the
  // nearest depth whose distance is known: the depths a search tries draw
  // together, so each integral after the first spans a short stretch. A
  // depth no nearer the normal depth than y is preferred: dx/dy grows
  // without bound toward it, and an integral that approaches it is costly.
  std::vector<std::pair<double, double>> known{{start, 0.0}};  // depth, distance
  auto along = [&](double y) {
    // Every depth known: at most one a step of the search below (100), and
    // the five tried before it.
    for (const auto& k : known)
      if (k.first == y) return k.second;
    auto far_side = [&](double k) { return !yn || std::fabs(k - *yn) >= std::fabs(y - *yn); };
    const std::pair<double, double>* near = &known.front();
    // Every depth known, as above.
    for (const auto& k : known) {
      bool better = far_side(k.first) != far_side(near->first) ? far_side(k.first)
                                                                : std::fabs(k.first - y) < std::fabs(near->first - y);
      if (better) near = &k;
    }
    // A stretch on from a known distance is integrated to 1e-10 of that
    // distance, the accuracy of the whole.
    double x = near->second + sg * ch.distance(near->first, y, std::fabs(near->second));
    known.emplace_back(y, x);
    return x;
  };

  if (printed_x) {
    const double accurate = along(target);
    const double bias = method.pairs.back().x - accurate;
    double allowed = std::fabs(bias) + printed->half_unit() + roundoff;
    std::string reason;
    if (method.pairs.back().x < 0) {
      reason = "the last distance comes out " + shown(method.pairs.back().x, "%.1f") +
               ", and the program prints the channel length " + shown(ch.XL, "%g") + " in its place";
    } else {
      reason = "Simpson's rule over " + std::to_string(method.pairs.size()) + " pairs of " +
               shown(2 * std::fabs(dy), "%.3f") + " " + unit + " of depth is good to " +
               shown(std::fabs(bias), "%.5f") + " " + unit + " here; the printed 0.1 limits the result";
    }
    out.push_back(row(*printed, quantity, unit, accurate, allowed, reason));
    return;
  }

  // The depth where the distance reaches XL, between the start and the
  // target, or past the target toward the normal depth, which the profile
  // approaches without reaching it.
  if (!(ch.XL > 0)) return none("a channel length of " + shown(ch.XL, "%g") + " has no depth at its end");
  auto excess = [&](double y) { return along(y) - ch.XL; };
  // The root of the excess distance in [a, b] (a sign change there): Newton
  // steps on its slope sg dx/dy, each kept inside the bracket, which a
  // bisection narrows where a step would leave it; every excess is a whole
  // integral, so a few Newton steps beat forty halvings.
  // The search starts from the program's own depth where it lies within.
  const double y_method = method.passed ? method.y_at_xl : method.pairs.back().y2;
  auto depth_at_xl = [&](double a, double b) {
    double fa = excess(a), y = between(y_method, a, b) ? y_method : (a + b) / 2;
    // At most 100 steps, each a whole distance integral.
    for (int k = 0; k < 100; ++k) {
      double fy = excess(y);
      if (fy == 0) return y;
      if ((fy > 0) == (fa > 0)) {
        a = y;
        fa = fy;
      } else {
        b = y;
      }
      double slope = sg * ch.dxdy(y);
      double step = slope != 0 && std::isfinite(slope) ? fy / slope : 0;
      double next = y - step;
      bool inside = step != 0 && next > std::min(a, b) && next < std::max(a, b);
      // A step below 1e-13 of the depth ends the search, also one that the
      // excess's own noise puts just past a bracket drawn tight about y.
      if (step != 0 && std::fabs(step) < 1e-13 * std::max(1.0, std::fabs(y))) return inside ? next : y;
      y = inside ? next : (a + b) / 2;
      if (std::fabs(b - a) < 1e-12 * std::max(1.0, std::fabs(y))) return (a + b) / 2;
    }
    return y;
  };
  // Along the profile from the start toward the target the distance grows
  // (neither depth of the channel lies between): a sign change of the
  // excess about the program's own depth brackets the root without an
  // integral that approaches the normal depth, the costly one, which the
  // target is close to. Its excess, then one Newton step past it by a
  // tenth; failing both, the target.
  std::optional<double> accurate;
  if (between(y_method, start, target) && y_method != start && y_method != target) {
    double at_method = excess(y_method);
    if (at_method >= 0) {
      accurate = depth_at_xl(start, y_method);
    } else {
      double slope = sg * ch.dxdy(y_method);
      double probe = y_method - 1.1 * at_method / slope;
      if (std::isfinite(probe) && between(probe, y_method, target) && probe != target && excess(probe) >= 0)
        accurate = depth_at_xl(y_method, probe);
    }
  }
  if (!accurate) {
    if (excess(target) >= 0) {
      accurate = depth_at_xl(start, target);
    } else if (!to_critical && yn && between(target, start, *yn)) {
      double near = *yn + (target < *yn ? -1 : 1) * 1e-5 * *yn;  // dx/dy is noise closer to it
      accurate = excess(near) >= 0 ? depth_at_xl(target, near) : *yn;
    } else {
      return none("the profile reaches the depth " + shown(target, "%.6g") + " " + shown(along(target), "%.1f") + " " +
                  unit + " from the control, short of the channel length " + shown(ch.XL, "%g"));
    }
  }
  const double bias = y_method - *accurate;
  const double slope = std::fabs(method.pairs.back().dx) > 0 ? 2 * std::fabs(dy) / std::fabs(method.pairs.back().dx) : 0;
  double allowed = std::fabs(bias) + printed->half_unit() + slope * roundoff + 4 * single_ulp(*accurate);
  std::string reason = "the depth between two rows is interpolated linearly over a pair of " +
                       shown(2 * std::fabs(dy), "%.3f") + " " + unit + ": " + shown(std::fabs(bias), "%.4f") + " " +
                       unit + " too " + (bias < 0 ? "low" : "high");
  out.push_back(row(*printed, quantity, unit, accurate, allowed, reason));
}

}  // namespace

std::vector<Row> wsprofile(const RunView& run) {
  std::vector<Row> out;
  // Every data set once.
  for (int set : run.groups()) {
    if (run.item("UNIT", set) == nullptr) continue;
    const WsChannel ch = WsChannel::of(run, set);
    std::optional<double> yc = ch.critical_depth(), yn = ch.normal_depth();
    depth_rows(run, set, ch, yc, yn, out);
    try {
      end_row(run, set, ch, yc, yn, out);
    } catch (const TooCostly&) {
      // A distance that dx/dy's noise near the normal depth keeps from
      // converging: no accurate answer rather than one that cannot be trusted.
      const Result* x = run.result("XEND", set);
      const Result* printed = x ? x : run.result("YXL", set);
      if (printed)
        out.push_back(row(*printed, x ? "distance of the profile's last row" : "depth at the channel length",
                          ch.si() ? "m" : "ft", std::nullopt, 0,
                          "the profile runs within " + shown(std::fabs(ch.YD - yn.value_or(0)), "%.2g") +
                              " of the normal depth, where dx/dy cannot be integrated"));
    }
  }
  return out;
}

namespace {

// The check's tests of one row at `tolerance` (status): within `allowed`,
// and within the tolerance of the accurate answer, which is not 0.
bool sure_ok(double printed, double accurate, double allowed, double tolerance) {
  const double difference = std::fabs(printed - accurate);
  return std::isfinite(accurate) && std::isfinite(allowed) && accurate != 0 && difference <= allowed &&
         difference <= tolerance * std::fabs(accurate);
}

// The half-width about a printed p > 0 within which every depth is within
// `bound` of it and within the tolerance of itself (a y at least
// p / (1 + tolerance)), a little less for the rounding of the tests.
double sure_width(double p, double bound, double tolerance) {
  return std::min(bound, tolerance * p / (1 + tolerance)) * (1 - 1e-9);
}

// A printed result the screen can read: a number, not a field too narrow
// ("%"), with the unit the check's row gives it.
bool plain_result(const Result& result, const std::string& unit) {
  const std::string_view declared = result.unit;
  return result.printed.find('%') == std::string::npos &&
         (declared.empty() || declared == unit || declared == "m or ft");
}

// The normal depth as the check finds it lies in [lo, hi]: root_near's
// bracket from the guess is found, and the friction function's signs at lo
// and hi differ, each well beyond its rounding (it falls with the depth, so
// its one sign change lies between).
bool normal_depth_within(const WsChannel& ch, double lo, double hi) {
  if (!ch.physical() || !(ch.S0 > 0) || !(lo > 0 && lo < hi)) return false;
  auto excess = [&ch](double y) { return ch.S0 - ch.friction(y); };
  const double n = ch.si() ? ch.RN : ch.RN / 1.486;
  const double guess = std::pow(n * ch.Q / ((ch.B > 0 ? ch.B : ch.Z) * std::sqrt(ch.S0)), 0.6);
  if (!(guess > 0 && std::isfinite(guess)) || !bracket_out(excess, guess / 2, guess * 2)) return false;
  const double noise = 1e-9 * ch.S0, below = excess(lo), above = excess(hi);
  return below < -noise && above > noise;
}

// Whether the check's integrals from `start` to any depth between it and
// `end` keep clear of a normal depth in [yn_lo, yn_hi] (none: 0, 0), where
// dx/dy's noise could keep its fine quadrature from converging.
bool clear_of_normal(double start, double end, double yn_lo, double yn_hi) {
  if (yn_hi == 0) return true;
  const double gap = 1e-4 * yn_hi;
  const double lo = std::min(start, end), hi = std::max(start, end);
  return hi < yn_lo - gap || lo > yn_hi + gap;
}

// The distance from `start` to y along the profile (sg as the program
// steps) by adaptive quadrature to 1e-4 of `size` (a distance it is part
// of), at most 150 values of dx/dy, with an error ten times the estimate's:
// none where that is not met.
std::optional<std::pair<double, double>> rough_distance(const WsChannel& ch, double start, double y, double sg,
                                                        double size) {
  auto f = [&ch](double d) { return ch.dxdy(d); };
  const Quadrature q = quadrature(f, std::min(start, y), std::max(start, y), 1e-4 * size, 150);
  const double value = (y >= start ? 1 : -1) * sg * q.value, error = 10 * q.error + 1e-9 * size;
  if (!q.resolved || !std::isfinite(value) || !std::isfinite(error)) return std::nullopt;
  return std::make_pair(value, error);
}

// One data set of wsprofile_sure_ok: each row the check would give, shown ok.
bool set_sure_ok(const RunView& run, int set, double tolerance) {
  const WsChannel ch = WsChannel::of(run, set);
  const std::string unit = ch.si() ? "m" : "ft";
  const std::optional<double> yc = ch.critical_depth();
  const Result* printed_yc = run.result("YC", set);
  const Result* printed_yn = run.result("YN", set);
  for (const Result* printed : {printed_yc, printed_yn})
    if (printed != nullptr && !plain_result(*printed, unit)) return false;
  if (printed_yc != nullptr) {
    if (!yc) return false;
    const double allowed = 30.0 / 65536 + printed_yc->half_unit() + 4 * single_ulp(*yc);
    if (!sure_ok(printed_yc->printed_value(), *yc, allowed, tolerance)) return false;
  }
  // The normal depth in [yn_lo, yn_hi]; 0, 0 where the check has none
  // (its bed slope is not positive, and the program prints none).
  double yn_lo = 0, yn_hi = 0;
  if (ch.S0 > 0) {
    if (printed_yn == nullptr) return false;
    const double p = printed_yn->printed_value();
    const double w = p > 0 ? sure_width(p, 40.0 / 65536 + printed_yn->half_unit(), tolerance) : 0;
    yn_lo = p - w, yn_hi = p + w;
    if (!(w > 0) || !normal_depth_within(ch, yn_lo, yn_hi)) return false;
  } else if (printed_yn != nullptr) {
    return false;
  }

  // The end row, after end_row's own steps.
  const Result* printed_x = run.result("XEND", set);
  const Result* printed_y = run.result("YXL", set);
  const Result* printed = printed_x ? printed_x : printed_y;
  if (printed == nullptr || printed_yc == nullptr) return true;  // no end row
  if (!plain_result(*printed, unit) || !yc) return false;
  const auto [YD, n, sg, dy, to_critical] = program_stepping(ch, *printed_yc, printed_yn);
  const WsChannel::Profile method = ch.simpson_profile(YD, sg, dy, n);
  if (method.pairs.empty()) return true;  // no end row
  const double start = ch.YD == 0 ? *yc : ch.YD;
  const double last = static_cast<double>(YD) + n * sg * static_cast<double>(dy);
  const double target = to_critical ? *yc : last;
  // Neither depth between the control and the end: no row without an
  // answer, and a distance that grows along the way.
  // A profile that ends close to the normal depth asks for it as the check
  // finds it.
  if (!clear_of_normal(start, target, yn_lo, yn_hi)) {
    const std::optional<double> yn = ch.normal_depth();
    if (!yn || !clear_of_normal(start, target, *yn, *yn)) return false;
  }
  if (start == target || (!to_critical && between(*yc, start, target) && *yc != start)) return false;
  const double p = printed->printed_value(), hu = printed->half_unit();

  if (printed_x) {
    // Within the bound: the check allows |bias| + hu + roundoff, and
    // |p - accurate| <= |p - x| + |x - accurate| = |p - x| + |bias|.
    const double x = method.pairs.back().x;
    if (!(x >= 0) || !(std::fabs(p - x) <= hu * (1 - 1e-9))) return false;
    const std::optional<std::pair<double, double>> d = rough_distance(ch, start, target, sg, std::fabs(p));
    if (!d) return false;
    const auto [value, error] = *d;
    return std::fabs(p - value) + error <= tolerance * (std::fabs(value) - error) * (1 - 1e-9);
  }

  // The depth at the channel length: within the bound as above, of the
  // program's depth in double; the accurate one between p - w and p + w,
  // where the distance passes XL, as the depths the check's search tries
  // all find it: the distance grows from the start to the target.
  if (!(ch.XL > 0) || !(p > 0)) return false;
  const double y_method = method.passed ? method.y_at_xl : method.pairs.back().y2;
  if (!(std::fabs(p - y_method) <= hu * (1 - 1e-9))) return false;
  // Tried close about p first (the accurate depth is near the program's),
  // then as wide as the tolerance allows.
  const double widest = sure_width(p, HUGE_VAL, tolerance);
  for (double w : {std::min(widest, 16 * hu + 2 * std::fabs(p - y_method)), widest}) {
    const double near = start < target ? p - w : p + w, far = start < target ? p + w : p - w;
    if (!(between(near, start, target) && between(far, start, target)) || near == start || far == target) continue;
    // The far depth's distance on from the near one's: a short stretch.
    const std::optional<std::pair<double, double>> to_near = rough_distance(ch, start, near, sg, ch.XL);
    const std::optional<std::pair<double, double>> on_to_far = rough_distance(ch, near, far, sg, ch.XL);
    if (!to_near || !on_to_far) continue;
    const double to_far = to_near->first + on_to_far->first, far_error = to_near->second + on_to_far->second;
    if (to_near->first + to_near->second < ch.XL * (1 - 1e-9) && to_far - far_error > ch.XL * (1 + 1e-9)) return true;
  }
  return false;
}

// A text in capitals; the same without the blanks around it.
std::string upper(std::string_view text) {
  std::string out;
  // Each character once.
  for (char ch : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}
std::string trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  return first == std::string_view::npos ? "" : std::string(text.substr(first, last - first + 1));
}

// A text in double quotes as a message shows it: every byte that is not
// printable ASCII escaped (\x1b) and a backslash doubled, so that no text
// from the data reaches the terminal as a control; cut after 40 bytes.
std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  // Each byte once, up to kShown.
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '\\') {
      out += "\\\\";
    } else if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
    } else {
      const char* hex = "0123456789abcdef";
      out += std::string("\\x") + hex[ch >> 4] + hex[ch & 15];
    }
  }
  return out + (text.size() > kShown ? "\"..." : "\"");
}

}  // namespace

bool wsprofile_sure_ok(const RunView& run, double tolerance) {
  if (!(tolerance > 0)) return false;
  try {
    // Every data set once.
    for (int set : run.groups()) {
      if (run.item("UNIT", set) == nullptr) continue;
      if (!set_sure_ok(run, set, tolerance)) return false;
    }
  } catch (const std::exception&) {
    return false;  // the check decides
  }
  return true;
}

std::vector<std::string> wsprofile_data(const RunView& record) {
  std::vector<std::string> warnings;
  // Exactly "SI" is metric and every other text feet; a text that says
  // feet (in any case, blanks around it) needs no word.
  const std::string unit = record.text("UNIT"), marker = upper(trimmed(unit));
  std::string squeezed = upper(unit);
  squeezed.erase(std::remove(squeezed.begin(), squeezed.end(), ' '), squeezed.end());
  const bool feet = marker == "US" || marker == "USC" || marker == "FT" || marker == "FEET" || marker == "ENGLISH" ||
                    marker == "BG";
  if (unit != "SI" && squeezed == "SI")
    warnings.push_back("UNIT = " + quoted(unit) + ": not \"SI\" exactly, so the set is read in US customary units (ft)");
  else if (unit != "SI" && !feet)
    warnings.push_back("UNIT = " + quoted(unit) + ": neither \"SI\" nor a feet unit (US, USC, FT, FEET, ENGLISH, BG), " +
                       "so the set is read in US customary units (ft)");
  double XL = record.decimal("XL"), B = record.decimal("B"), Z = record.decimal("Z"), RN = record.decimal("RN"),
         S0 = record.single("S0"), Q = record.decimal("Q"), YD = record.decimal("YD");
  if (XL <= 0) warnings.push_back("XL = " + shown(XL, "%g") + ": the channel has no length");
  if (B <= 0 && Z <= 0) warnings.push_back("B = " + shown(B, "%g") + " and Z = " + shown(Z, "%g") + ": the channel has no width");
  else if (B < 0) warnings.push_back("B = " + shown(B, "%g") + ": a negative bottom width");
  if (Z < 0) warnings.push_back("Z = " + shown(Z, "%g") + ": a negative side slope narrows the channel upward");
  if (RN <= 0) warnings.push_back("RN = " + shown(RN, "%g") + ": Manning's roughness must be positive");
  // From smooth glass or plastic to a flood plain in dense brush: the same
  // number in either unit system.
  else if (RN < 0.008 || RN > 0.2)
    warnings.push_back("RN = " + shown(RN, "%g") + ": outside 0.008 to 0.2, the range of Manning's n in channels");
  // The stored slope: a decimal that rounds to 0 in single precision is 0 too.
  if (S0 == 0)
    warnings.push_back("S0 = " + shown(record.decimal("S0"), "%g") +
                       (record.decimal("S0") == 0 ? "" : " is stored as 0") + ": a horizontal bed has no normal " +
                       "depth, and the friction coefficient RN^2/S0 divides by zero: the run stops at this set");
  if (Q <= 0) warnings.push_back("Q = " + shown(Q, "%g") + ": no discharge downstream");
  if (YD < 0) warnings.push_back("YD = " + shown(YD, "%g") + ": a negative control depth");
  return warnings;
}

}  // namespace accurate
