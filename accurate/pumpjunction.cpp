// pumpjunction: the pump discharge that balances the junction, solved to
// 1e-12, beside the last midpoint of the program's bracket search and
// bisection.
#include "accurate/pumpjunction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace accurate {

PumpJunction PumpJunction::from(const RunView& run) {
  PumpJunction s;
  s.N = static_cast<int>(run.single("N"));
  s.II = static_cast<int>(run.single("II"));
  s.G = run.single("G");
  s.KVIS = run.single("KVIS");
  s.DQQ = run.single("DQQ");
  s.A0 = run.single("A0");
  s.A1 = run.single("A1");
  s.A2 = run.single("A2");
  s.A3 = run.single("A3");
  // Pipes 0 to N as far as the run read them.
  for (int i = 0; i <= s.N && run.item("EP", i) != nullptr; ++i) {
    s.Z.push_back(run.single("Z", i));
    s.pipe.push_back({run.single("L", i), run.single("D", i), run.single("EP", i)});
  }
  s.N = static_cast<int>(s.pipe.size()) - 1;
  s.scale.assign(s.pipe.size(), 1.0);
  return s;
}

double PumpJunction::quarter_pi() const { return colebrook || laminar ? std::numbers::pi / 4 : 0.7854; }

double PumpJunction::head(double q) const {
  const pipe_flow::Pipe& p = pipe[0];
  double re = q / (quarter_pi() * p.d * KVIS);
  double f = laminar     ? 64 / std::fabs(re)
             : colebrook ? pipe_flow::colebrook_factor(p.eps / p.d, re)
                         : pipe_flow::friction_factor(p.eps / p.d, re);
  double area = quarter_pi() * p.d * p.d;
  double loss = q == 0 ? 0 : scale[0] * f * p.l * q * q / (2 * G * area * area * p.d);
  return Z[0] + A0 + ((A3 * q + A2) * q + A1) * q - loss;
}

double PumpJunction::inflow(int j, double hj) const {
  if (laminar) return pipe_flow::laminar_inflow(pipe[j], G, KVIS, Z[j], hj, scale[j]);
  return pipe_flow::inflow(colebrook, pipe[j], G, KVIS, Z[j], hj, scale[j]);
}

double PumpJunction::balance(double q) const {
  double hj = head(q), s = q;
  // Every reservoir pipe once.
  for (int j = 1; j <= N; ++j) s += inflow(j, hj);
  return s;
}

namespace {

// The balance at a pump discharge with the parts that bound its rounding:
// the junction head and each reservoir pipe's discharge. (At most 12 pipes,
// as the program holds them; a larger system is bisected value by value.)
struct Point {
  static constexpr int kPipes = 12;
  double q = 0, value = 0, head = 0;
  std::array<double, kPipes> inflow{};
};

// The balance at q with its parts, summed as balance() sums them.
Point point_at(const PumpJunction& s, double q) {
  Point p;
  p.q = q;
  p.head = s.head(q);
  p.value = q;
  // Every reservoir pipe once.
  for (int j = 1; j <= s.N; ++j) p.value += p.inflow[j] = s.inflow(j, p.head);
  return p;
}

// Whether the head falls as the discharge grows from lo to hi: the pump
// curve's slope is not positive at the ends or its turning point between
// them, and the pump line's loss grows (f q^2 grows with q: Colebrook-White's
// f falls slower than Re^-2, the explicit one's by 1.8 s/|L| of ln Re, below
// 2 where its log L is below -1 at the least Re, as Colebrook-White's start
// asks too; laminar f q^2 is linear). `steepest` is the curve's greatest
// slope there (its least fall, negated).
bool head_falls(const PumpJunction& s, double lo, double hi, double& steepest) {
  auto slope = [&](double q) { return s.A1 + (2 * s.A2 + 3 * s.A3 * q) * q; };
  steepest = std::fmax(slope(lo), slope(hi));
  if (s.A3 != 0) {
    const double turn = -s.A2 / (3 * s.A3);
    if (turn > lo && turn < hi) steepest = std::fmax(steepest, slope(turn));
  }
  if (!(lo > 0 && lo < hi && steepest <= 0 && s.scale[0] > 0 && s.pipe[0].eps >= 0)) return false;
  const pipe_flow::Pipe& p = s.pipe[0];
  return s.laminar || pipe_flow::friction_factor_logged(p.eps / p.d, lo / (s.quarter_pi() * p.d * s.KVIS)).log <= -1;
}

// The rounding of the head at discharges up to hi, whose heads are at most
// top_head in size: its sum of terms, each to 64 units in the last place
// (the friction factor's included), the loss at most the terms plus the head.
double head_rounding(const PumpJunction& s, double hi, double top_head) {
  const double terms = std::fabs(s.Z[0]) + std::fabs(s.A0) + std::fabs(s.A1) * hi + std::fabs(s.A2) * hi * hi +
                       std::fabs(s.A3) * hi * hi * hi;
  return 64 * (std::numeric_limits<double>::epsilon() / 2) * (2 * terms + top_head);
}

// Where the balance rises between lo and hi, the least slope it has there
// and a bound on its rounding there; a noise of HUGE_VAL where that rise
// is not shown.
//
// Where the head falls (head_falls), each reservoir pipe's head loss moves
// one way, between its values at the ends, which must not change sign; its
// discharge grows with the loss (d ln Q / d ln h = (1 + sigma/|L|)/2, at
// most 1 where the log of the relation's rough + viscous terms is below -1,
// as it is at the least loss). The rounding: the head's (head_rounding),
// which a pipe turns into at most Q/h times as much in its discharge; each
// discharge and sum to 64 units of the largest; and sixteen times that, for
// what the count leaves out. The slope: 1 from the pump discharge itself,
// and each pipe's discharge grows by at least Q/(2 h) a unit of loss (at
// the greater loss, where Q/h is least), the loss by at least the pump
// curve's least fall a unit of discharge.
struct Rounding {
  double noise = HUGE_VAL, slope = 1;
};
Rounding rounding_on(const PumpJunction& s, const Point& lo, const Point& hi) {
  if (!(lo.value < 0 && hi.value > 0)) return {};
  // Every reservoir pipe once: no level between the heads at the ends.
  for (int j = 1; j <= s.N; ++j)
    if (!((s.Z[j] - lo.head) * (s.Z[j] - hi.head) > 0)) return {};
  double steepest = 0;
  if (!head_falls(s, lo.q, hi.q, steepest)) return {};
  const double u = std::numeric_limits<double>::epsilon() / 2, q = hi.q;
  const double top_head = std::fmax(std::fabs(lo.head), std::fabs(hi.head));
  const double head_error = head_rounding(s, q, top_head);
  double discharges = q, noise = 0, gain = 0;
  // Every reservoir pipe once.
  for (int j = 1; j <= s.N; ++j) {
    const double d_lo = s.Z[j] - lo.head, d_hi = s.Z[j] - hi.head;
    const double least = std::fmin(std::fabs(d_lo), std::fabs(d_hi));
    const double most_q = std::fmax(std::fabs(lo.inflow[j]), std::fabs(hi.inflow[j]));
    const double head_off = head_error + u * (std::fabs(s.Z[j]) + top_head);
    if (!(d_lo * d_hi > 0 && s.scale[j] > 0 && 100 * head_off < least)) return {};
    if (!s.laminar) {
      const pipe_flow::Pipe& p = s.pipe[j];
      const double rough = p.eps / (3.7 * p.d);
      const double viscous = s.colebrook ? 2.51 * s.KVIS / (p.d * std::sqrt(2 * s.G * p.d * least / p.l))
                                         : 1.784 * s.KVIS / (p.d * std::sqrt(s.G * p.d * least / p.l));
      if (!(rough >= 0 && viscous > 0 && rough + viscous <= 0.36)) return {};
    }
    discharges += most_q;
    noise += most_q * head_off / least;
    gain += 0.5 * std::fmin(std::fabs(lo.inflow[j] / d_lo), std::fabs(hi.inflow[j] / d_hi));
  }
  noise = 16 * (noise + 64 * u * (s.N + 2) * discharges);
  const double rise = 1 + -steepest * gain;
  if (!(std::isfinite(noise) && rise >= 1 && std::isfinite(rise))) return {};
  return {noise, rise};
}

// Where the head falls over the whole bracket [lo, hi] (head_falls), how far the balance's computed values can rise
// against the fall of the discharge below a point, or fall above it: the
// balance rises but for each turbulent relation's dip below zero near a
// zero loss (-c d^2 u ln(rough + viscous), negative where the log is,
// never below c d^2 beta/(1 - rough) with viscous = beta/u), twice that
// where a level is crossed; and its rounding, anywhere on the bracket, is
// bounded by the head's error e carried through each discharge: by the
// relation's greatest slope at losses from 3 e up (|dQ/dh| <= c d^2
// (|L| + 1) u/(2 h)), and below that by twice the discharge there (at most
// c d^2 (U |ln(rough + beta/U)| + U rough + beta) at the U of 5 e).
// Sixteen times the count, as in rounding_on. HUGE_VAL where not shown.
double drift_on(const PumpJunction& s, const Point& lo, const Point& hi) {
  double steepest = 0;
  if (!head_falls(s, lo.q, hi.q, steepest)) return HUGE_VAL;
  const double u = std::numeric_limits<double>::epsilon() / 2, q = hi.q;
  const double top_head = std::fmax(std::fabs(lo.head), std::fabs(hi.head));
  const double head_error = head_rounding(s, q, top_head);
  double discharges = q, noise = 0, dips = 0;
  // Every reservoir pipe once.
  for (int j = 1; j <= s.N; ++j) {
    const pipe_flow::Pipe& p = s.pipe[j];
    const double e = head_error + u * (std::fabs(s.Z[j]) + top_head), scale = s.scale[j];
    const double top_loss = std::fmax(std::fabs(s.Z[j] - lo.head), std::fabs(s.Z[j] - hi.head)) + e;
    double most_q = std::fmax(std::fabs(lo.inflow[j]), std::fabs(hi.inflow[j])), wobble = 0;
    if (!(scale > 0)) return HUGE_VAL;
    if (s.laminar) {
      wobble = scale * pipe_flow::laminar_discharge(p, s.G, s.KVIS, e);
    } else {
      const double rough = p.eps / (3.7 * p.d), c = s.colebrook ? std::numbers::pi / (2 * std::log(10.0)) : 0.9650001;
      const double beta = (s.colebrook ? 2.51 : 1.784) * s.KVIS / p.d, g = (s.colebrook ? 2 : 1) * s.G;
      auto speed = [&](double h) { return std::sqrt(g * p.d * h / p.l); };
      const double edge = 4 * e, cd2 = scale * c * p.d * p.d;
      if (!(rough >= 0 && rough < 1 && beta > 0 && edge < top_loss)) return HUGE_VAL;
      const double dip = cd2 * beta / (1 - rough);
      const double near = speed(edge + e), from = speed(edge - e);
      const double log_most = std::fmax(std::fabs(std::log(rough + beta / from)),
                                        std::fabs(std::log(rough + beta / speed(top_loss))));
      const double steep = cd2 * (log_most + 1) * from / (2 * (edge - e)) * e;
      const double small = 2 * cd2 * (near * std::fabs(std::log(rough + beta / near)) + near * rough + beta);
      wobble = std::fmax(steep, small);
      dips += 2 * dip;
      most_q += dip;
    }
    discharges += most_q;
    noise += wobble;
  }
  const double drift = 2 * 16 * (noise + 64 * u * (s.N + 2) * discharges) + dips;
  return std::isfinite(drift) ? drift : HUGE_VAL;
}

}  // namespace

std::optional<double> PumpJunction::pump_discharge(double guess) const {
  if (!(guess > 0 && std::isfinite(guess))) guess = 1;
  auto f = [this](double q) { return balance(q); };
  // As root_near: the bracket grown from [guess/2, 2 guess], whose last
  // values are kept with their parts, then bisected.
  const bool parts = N + 1 <= Point::kPipes;
  std::array<Point, 4> last;  // the last four values, round
  int taken = 0;
  auto kept = [&](double q) {
    if (!parts) return balance(q);
    return (last[taken++ % last.size()] = point_at(*this, q)).value;
  };
  auto bracket = bracket_out(kept, guess / 2, guess * 2);
  if (!bracket) return std::nullopt;
  const auto [lo_q, hi_q] = *bracket;
  const Point *lo = nullptr, *hi = nullptr;
  // Every kept value once.
  for (int k = 0; k < std::min<int>(taken, last.size()); ++k) {
    if (last[k].q == lo_q) lo = &last[k];
    if (last[k].q == hi_q) hi = &last[k];
  }
  if (lo == nullptr || hi == nullptr || !(lo->value < 0 && hi->value > 0)) return find_root(f, lo_q, hi_q);

  // The bisection takes no more than the signs of the balance. Regula
  // falsi (the Illinois form, from the guess where it lies inside, at most
  // 40 steps) narrows the bracket until one of its brackets, the window,
  // shows the balance rising with a least slope S and rounding within a
  // noise (rounding_on), and then until the value v at an end x is within
  // the noise. The root then lies within (|v| + noise)/S of x, so inside the
  // window every point more than (|v| + 3 noise)/S below x has a negative
  // value, and every point as far above it a positive one; likewise inside
  // the last bracket by its own noise and slope. The bisection needs values
  // only outside the window and near x.
  Point a = *lo, b = *hi;
  // Every kept value once: one inside the bracket narrows regula falsi's.
  for (int k = 0; k < std::min<int>(taken, last.size()); ++k) {
    const Point& p = last[k];
    if (p.q > a.q && p.q < b.q) (p.value < 0 ? a : b) = p;
  }
  Rounding window = rounding_on(*this, a, b);
  double window_lo = a.q, window_hi = b.q, window_lo_value = a.value, window_hi_value = b.value;
  double fa = a.value, fb = b.value;
  const double& noise = window.noise;
  auto nearer = [&] { return std::fabs(b.value) < std::fabs(a.value) ? b : a; };
  int side = 0;
  double last_q = 0, last_value = 0, previous_q = 0, previous_value = 0;  // the last two values taken
  for (int n = 0; n < 40 && !(noise < HUGE_VAL && std::fabs(nearer().value) <= noise); ++n) {
    double t = n == 0 && guess > a.q && guess < b.q ? guess : b.q - fb * (b.q - a.q) / (fb - fa);
    // Within the window, the secant through the last two values, where it
    // falls inside the bracket.
    if (noise < HUGE_VAL && n >= 2 && last_value != previous_value) {
      const double secant = last_q - last_value * (last_q - previous_q) / (last_value - previous_value);
      if (secant > a.q && secant < b.q) t = secant;
    }
    if (!(t > a.q && t < b.q)) t = std::midpoint(a.q, b.q);
    if (!(t > a.q && t < b.q)) break;  // neighbouring doubles
    const Point p = point_at(*this, t);
    previous_q = last_q, previous_value = last_value, last_q = p.q, last_value = p.value;
    if (p.value < 0) {
      a = p, fa = p.value;
      if (side < 0) fb /= 2;
      side = -1;
    } else {
      b = p, fb = p.value;
      if (side > 0) fa /= 2;
      side = 1;
    }
    if (!(noise < HUGE_VAL) && (window = rounding_on(*this, a, b)).noise < HUGE_VAL) {
      window_lo = a.q, window_hi = b.q;
      window_lo_value = a.value, window_hi_value = b.value;
    }
  }
  if (!(noise < HUGE_VAL)) return find_root(f, lo_q, hi_q);
  const Point x = nearer();
  const double reach = (std::fabs(x.value) + 3 * noise) / window.slope;
  const Rounding last_bracket = rounding_on(*this, a, b);
  const double last_reach = std::fmin(reach, (std::fabs(x.value) + 3 * last_bracket.noise) / last_bracket.slope);
  // Outside the window, where the head falls over the whole bracket: every
  // point below it has a value under the window's lower end's plus the
  // drift, every point above one over its upper end's minus the drift.
  const double drift = drift_on(*this, *lo, *hi);
  const bool below_known = window_lo_value + drift < 0, above_known = window_hi_value - drift > 0;
  return find_root(
      [&](double q) {
        if (q >= a.q && q <= b.q) return q <= x.q - last_reach ? -1.0 : q >= x.q + last_reach ? 1.0 : balance(q);
        if (q >= window_lo && q <= x.q - reach) return -1.0;
        if (q >= x.q + reach && q <= window_hi) return 1.0;
        if (q < window_lo && below_known) return -1.0;
        if (q > window_hi && above_known) return 1.0;
        return balance(q);
      },
      lo_q, hi_q);
}

std::vector<Row> pumpjunction(const RunView& run) {
  const Result* printed_q0 = run.result("Q");  // the first printed is Q(0)
  const Result* printed_hj = run.result("HJ");
  if (printed_q0 == nullptr || printed_hj == nullptr) return {};  // the check valve stayed closed
  const PumpJunction sys = PumpJunction::from(run);

  const char* q_name = "pump discharge Q(0)";
  const char* hj_name = "head at junction HJ";
  const char* cw_name = "pump discharge Q(0), Colebrook-White";
  auto none = [&](const std::string& why) {
    return std::vector<Row>{row(*printed_q0, q_name, std::nullopt, 0, why),
                            row(*printed_hj, hj_name, std::nullopt, 0, why),
                            pipe_flow::comparison_row(*printed_q0, cw_name, std::nullopt, 0, why)};
  };
  bool physical = sys.N >= 1 && sys.G > 0 && sys.KVIS > 0;
  // Every pipe once.
  for (const pipe_flow::Pipe& p : sys.pipe) physical = physical && p.l > 0 && p.d > 0 && p.eps >= 0;
  if (!physical)
    return none("no pipe flow: at least one reservoir pipe, and every length, diameter, the viscosity and gravity "
                "positive, the roughness not negative");
  if (!(sys.balance(0) < 0)) return none("at the shut-off head the reservoirs send no net discharge to the pump");
  std::optional<double> found = sys.pump_discharge(sys.DQQ);
  if (!found) return none("the pump curve meets no balance of the junction at a positive discharge");
  double q0 = *found, hj = sys.head(q0);

  // The method's bracket: the first of II steps of DQQ whose sum is not
  // negative, then II halvings of that step; the last midpoint, which is
  // printed, lies within DQQ/2^II of the root. Q(0) is held in single: each
  // midpoint is rounded by up to half the gap between neighbouring singles,
  // which the later halvings halve again, so the bracket never narrows
  // below one gap and the last midpoint lies up to one more gap away (two
  // single_ulp of Q(0) hold the gap on either side of a power of 2).
  double steps = sys.DQQ > 0 ? std::ceil(q0 / sys.DQQ) : HUGE_VAL;
  bool reached = sys.II >= 1 && steps <= sys.II;
  double halvings = reached ? sys.DQQ / std::pow(2.0, sys.II) : 0, gap = 2 * single_ulp(q0);
  double w = reached ? halvings + gap : 0;
  // The program forms the sum S in single: the head HJ carries about two
  // roundings, which the reservoir pipes turn into |dS/dHJ| times as much in
  // S, and the discharges and additions one each of at most the pump
  // discharge's size. A sign decision can go wrong only where the exact sum
  // is smaller than that, within noise/slope of the root.
  double dh = std::fmax(1e-6, 1e-8 * std::fabs(hj)), ds_dhj = 0;
  // Every reservoir pipe once.
  for (int j = 1; j <= sys.N; ++j) ds_dhj += (sys.inflow(j, hj + dh) - sys.inflow(j, hj - dh)) / (2 * dh);
  double noise = 2 * single_ulp(std::fabs(hj)) * std::fabs(ds_dhj) + (2 * sys.N + 1) * single_ulp(q0);
  double dq = w > 0 ? w : std::fmax(1e-6, 1e-8 * q0);
  // Slopes by a central difference, one-sided where it would reach below
  // a zero discharge (the relations have no negative Reynolds number).
  const double q_below = q0 - dq > 0 ? q0 - dq : q0;
  // The balance and the head at both points, from one evaluation of each.
  const Point above_q0 = point_at(sys, q0 + dq), below_q0 = point_at(sys, q_below);
  const double slope = (above_q0.value - below_q0.value) / (q0 + dq - q_below);
  const double head_slope = (above_q0.head - below_q0.head) / (q0 + dq - q_below);
  double reach = w + (slope > 0 && std::isfinite(slope) ? noise / slope : w);

  std::string q_reason, hj_reason;
  if (sys.II < 1) {
    q_reason = hj_reason = "II = " + std::to_string(sys.II) + ": no bracket search or bisection, Q(0) stays 0";
  } else if (!reached) {
    q_reason = hj_reason = "the pump discharge " + shown(q0, "%.6g") + " lies beyond the bracket search's reach " +
                           std::to_string(sys.II) + " x " + shown(sys.DQQ, "%g") + " = " +
                           shown(sys.II * sys.DQQ, "%g");
  } else {
    q_reason = "bracket search in steps of " + shown(sys.DQQ, "%g") + ", then " + std::to_string(sys.II) +
               " halvings: the last midpoint lies within " + shown(halvings, "%.0E") +
               " of the root by the halvings and " + shown(gap, "%.0E") +
               " more by Q(0) held in single; printed to 3 decimals";
    hj_reason = "the head at the last midpoint: the pump curve's slope (about " + shown(head_slope, "%.2g") +
                " " + run.unit("m or ft") + " per " + run.unit("m^3/s or ft^3/s") + ") turns its " + shown(w, "%.0E") + " into " + shown(std::fabs(head_slope) * w, "%.0E");
  }
  double q_allowed = reach + printed_q0->half_unit();
  double hj_allowed = std::fmax(std::fabs(sys.head(q0 - reach) - hj), std::fabs(sys.head(q0 + reach) - hj)) +
                      2 * single_ulp(std::fabs(hj)) + printed_hj->half_unit();
  // The head at the root in double: the root is found to 1e-12 of itself,
  // which the pump curve's slope carries into the head, and the curve's
  // terms round in their sum. Where that leaves more than a tenth of the
  // bound (terms that cancel), double precision holds no accurate head.
  double terms = std::fabs(sys.Z[0]) + std::fabs(sys.A0) + std::fabs(sys.A1 * q0) + std::fabs(sys.A2 * q0 * q0) +
                 std::fabs(sys.A3 * q0 * q0 * q0) + std::fabs(hj);
  double hj_uncertain = std::fabs(head_slope) * 1e-12 * q0 + 4 * std::numeric_limits<double>::epsilon() * terms;
  std::vector<Row> rows{row(*printed_q0, q_name, q0, q_allowed, q_reason)};
  if (!(hj_uncertain <= 0.1 * hj_allowed))
    rows.push_back(row(*printed_hj, hj_name, std::nullopt, 0,
                       "the pump curve's terms, up to " + shown(terms, "%.3g") + ", cancel to the head at Q(0) = " +
                           shown(q0, "%.6g") + ": in double it is uncertain by " + shown(hj_uncertain, "%.2g")));
  else
    rows.push_back(row(*printed_hj, hj_name, hj, hj_allowed, hj_reason));

  // The same network with Colebrook-White. The explicit relations' deviation
  // from it, measured over the operating band (Reynolds numbers within a
  // factor 1.1 of the solution's, losses within a factor 1.2, wider where
  // the Colebrook-White point lies further off): the pump line's friction
  // factor lies within band[0] of it; each pipe's discharge is off by the
  // common ratio of the constants and a residual within band[j]. The balance
  // rises with the pump discharge and is monotone in every one of these
  // errors, so the Colebrook-White root lies among the roots of the explicit
  // network with each error at one end of its band.
  //
  // The pump line's Colebrook-White loss is the explicit one times
  // c^2 r/(1 + e): c = 0.7854/(pi/4) from its area and Reynolds number, e
  // within band[0], and r = f(c Re)/f(Re) of Colebrook-White, between c^-2
  // and 1 (its factor falls with Re, never faster than Re^-2). So its scale
  // runs from 1/(1 + e_hi) to c^2/(1 + e_lo).
  // Only where every pipe's flow is turbulent: the pump line's and the
  // reservoir pipes'.
  // Turbulent where the Colebrook-White solution runs so (the explicit
  // one where Colebrook-White finds none).
  PumpJunction cw = sys;
  cw.colebrook = true;
  const double c2 = std::pow(sys.quarter_pi() / cw.quarter_pi(), 2);
  std::optional<double> found_cw = cw.pump_discharge(q0);
  const PumpJunction& regime = found_cw ? cw : sys;
  const double regime_q0 = found_cw ? *found_cw : q0, regime_hj = regime.head(regime_q0);
  std::vector<double> discharges{regime_q0};
  // Every reservoir pipe once.
  for (int j = 1; j <= sys.N; ++j) discharges.push_back(regime.inflow(j, regime_hj));
  // Laminar where the network solved with f = 64/Re runs so. Its pump
  // discharge lies in the bracket grown from [q0/2, 2 q0]; where the pump
  // line runs at Re >= 2000 at the bracket's lower end it does so at the
  // root, and network_laminar, which asks of the pump line first, finds the
  // flow not laminar: no root is needed.
  PumpJunction lam = sys;
  lam.laminar = true;
  std::string why;
  auto lam_bracket = bracket_out([&](double q) { return lam.balance(q); }, q0 / 2, q0 * 2);
  const bool pump_line_not_laminar =
      lam_bracket && !(pipe_flow::reynolds(lam_bracket->first, sys.pipe[0].d, sys.KVIS) < pipe_flow::kLaminarBelow);
  if (std::optional<double> q0_lam = pump_line_not_laminar ? std::nullopt : lam.pump_discharge(q0)) {
    std::vector<double> laminar_q{*q0_lam};
    const double hj_lam = lam.head(*q0_lam);
    // Every reservoir pipe once.
    for (int j = 1; j <= sys.N; ++j) laminar_q.push_back(lam.inflow(j, hj_lam));
    why = pipe_flow::network_laminar(sys.pipe, laminar_q, sys.KVIS, 0);
  }
  why = pipe_flow::no_comparison(why, sys.pipe, discharges, sys.KVIS, 0, found_cw.has_value(),
                                 "Colebrook-White finds no balance here");
  if (!why.empty()) {
    rows.push_back(pipe_flow::comparison_row(*printed_q0, cw_name, std::nullopt, 0, why));
    return rows;
  }
  double q0_cw = *found_cw, hj_cw = regime_hj;  // the regime is Colebrook-White's here
  const pipe_flow::Pipe& p0 = sys.pipe[0];
  double re = q0 / (sys.quarter_pi() * p0.d * sys.KVIS), re_cw = q0_cw / (cw.quarter_pi() * p0.d * sys.KVIS);
  double re_factor = std::fmax(1.1, 1.05 * std::fmax(re / re_cw, re_cw / re));
  std::vector<pipe_flow::Band> band(sys.N + 1);
  band[0] = pipe_flow::factor_band(p0.eps / p0.d, re / re_factor, re * re_factor);
  // Every reservoir pipe once.
  for (int j = 1; j <= sys.N; ++j) {
    double h = std::fabs(sys.Z[j] - hj), h_cw = std::fabs(sys.Z[j] - hj_cw);
    double factor = h > 0 && h_cw > 0 ? std::fmax(1.2, 1.05 * std::fmax(h / h_cw, h_cw / h)) : 1.2;
    band[j] = h > 0 ? pipe_flow::discharge_band(sys.pipe[j], sys.G, sys.KVIS, h / factor, h * factor)
                    : pipe_flow::Band{};
  }
  auto scaled = [&](const std::vector<double>& sign) {
    PumpJunction s = sys;
    s.scale[0] = (sign[0] > 0 ? 1 : c2) / (1 + band[0].end(sign[0]));
    // Every reservoir pipe once.
    for (int j = 1; j <= sys.N; ++j)
      s.scale[j] = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band[j].end(sign[j])));
    return s;
  };
  double model = pipe_flow::extreme_corner_bound(
      sys.N + 1, q0, [&](const std::vector<double>& sign) { return scaled(sign).balance(q0); },
      [&](const std::vector<double>& sign) { return scaled(sign).pump_discharge(q0).value_or(q0_cw); });
  if (!std::isfinite(model)) model = std::fabs(q0_cw - q0);
  double excess = pipe_flow::friction_factor(p0.eps / p0.d, re) / pipe_flow::colebrook_factor(p0.eps / p0.d, re) - 1;
  // Where the method itself missed the root, that is the reason here too.
  if (sys.II < 1 || !reached) {
    rows.push_back(pipe_flow::comparison_row(*printed_q0, cw_name, q0_cw, q_allowed + model, q_reason));
    return rows;
  }
  rows.push_back(pipe_flow::comparison_row(*printed_q0, cw_name, q0_cw, q_allowed + model,
                     "a modelling difference: the pump line's explicit friction factor lies " +
                         shown(100 * std::fabs(excess), "%.2f") + "% " + (excess >= 0 ? "above" : "below") +
                         " Colebrook-White's (Re = " + shown(re, "%.2G") + "), which " +
                         (q0_cw >= q0 ? "lowers" : "raises") + " the pump discharge by " +
                         shown(std::fabs(q0_cw - q0), "%.4f") + " (Colebrook-White's junction head: " +
                         shown(hj_cw, "%.5f") + ")"));
  return rows;
}

std::vector<std::string> pumpjunction_data(const RunView& record) {
  std::vector<std::string> warnings;
  pipe_flow::warn_item(record, "N", pipe_flow::below_one, "no reservoir pipes at the junction", warnings);
  pipe_flow::warn_fluid(record, "KVIS", warnings);
  pipe_flow::warn_item(record, "II", pipe_flow::below_one, "no steps: the pump discharge stays 0", warnings);
  pipe_flow::warn_item(record, "DQQ", pipe_flow::not_positive, "the bracket search must step to larger pump discharges",
                       warnings);
  pipe_flow::warn_pipe(record, "L", "D", "EP", warnings);
  return warnings;
}

}  // namespace accurate
