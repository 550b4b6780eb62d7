// Pipe flow in double precision, for the accurate answers of the
// pipe-system programs, independent of their single-precision arithmetic: the explicit
// friction-factor and discharge relations, written straight from their
// formulas; and the Colebrook-White relation that they approximate, with the
// tools that measure how far they lie from it.
#pragma once

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accurate/accurate.h"

namespace accurate::pipe_flow {

struct Pipe {
  double l, d, eps;  // length, diameter, absolute roughness
};

// A relation's value with the logarithm it takes, ln or log10 of
// rough + viscous: what a band's slope is formed from.
struct Logged {
  double value, log, viscous, rough;
};

// Friction factor for Reynolds number re: 1.325 / ln(eps/(3.7 d) + 5.74/re^0.9)^2.
inline Logged friction_factor_logged(double eps_over_d, double re) {
  const double rough = eps_over_d / 3.7, viscous = 5.74 / std::pow(re, 0.9);
  const double ln = std::log(rough + viscous);
  return {1.325 / (ln * ln), ln, viscous, rough};
}
inline double friction_factor(double eps_over_d, double re) { return friction_factor_logged(eps_over_d, re).value; }

// Discharge for a friction head loss h > 0:
// -0.9650001 d^2 sqrt(g d h/l) ln(eps/(3.7 d) + 1.784 nu/(d sqrt(g d h/l))).
inline Logged discharge_logged(const Pipe& p, double g, double nu, double h) {
  const double u = std::sqrt(g * p.d * h / p.l);
  const double rough = p.eps / (3.7 * p.d), viscous = 1.784 * nu / (p.d * u);
  const double ln = std::log(rough + viscous);
  return {-0.9650001 * p.d * p.d * u * ln, ln, viscous, rough};
}
inline double discharge(const Pipe& p, double g, double nu, double h) { return discharge_logged(p, g, nu, h).value; }

// The single nearest to a decimal, as the programs hold their data.
inline double single(double x) { return static_cast<float>(x); }

// ---- Colebrook-White, the implicit relation the explicit ones approximate ----

// Friction factor by Colebrook-White,
// 1/sqrt(f) = -2 log10(eps/(3.7 d) + 2.51/(re sqrt(f))), solved for
// x = 1/sqrt(f) by Halley steps on g(x) = x + 2 log10(a + b x) = 0 from
// the explicit factor `start` (within a few per cent), on its analytic
// derivatives: with w = b/(a + b x) and k = 2/ln 10, g' = 1 + k w,
// g'' = -k w^2, g''' = 2 k w^3. A step leaves an error of about
// (g'''/(6 g') - (g''/(2 g'))^2) e^3, and as w x <= 1 (a >= 0) that is at
// most (0.29 + 0.19/x) e^3/x^2: a step of at most 1E-5 of x leaves x within
// 1E-15 of it (x >= 1 wherever f <= 1). Two steps, three where the
// explicit factor lies furthest off; a log10 each.
// x = 1/sqrt(f) itself.
inline double colebrook_root_from(double eps_over_d, double re, double start) {
  const double a = eps_over_d / 3.7, b = 2.51 / re, k = 2 / std::log(10.0);
  double x = 1 / std::sqrt(start);
  // At most 100 steps; ends once a step is small enough for the next to
  // move x by less than 1E-15 of it (or once a step cannot be formed).
  for (int n = 0; n < 100; ++n) {
    double inner = a + b * x, w = b / inner;
    double g = x + 2 * std::log10(inner), d1 = 1 + k * w, d2 = -k * w * w;
    double step = 2 * g * d1 / (2 * d1 * d1 - g * d2);
    double next = x - step;
    bool done = !(std::fabs(step) > 1e-5 * std::fabs(next));
    x = next;
    if (done) break;
  }
  return x;
}
inline double colebrook_factor_from(double eps_over_d, double re, double start) {
  const double x = colebrook_root_from(eps_over_d, re, start);
  return 1 / (x * x);
}
inline double colebrook_factor(double eps_over_d, double re) {
  return colebrook_factor_from(eps_over_d, re, friction_factor(eps_over_d, re));
}

// Discharge by Colebrook-White for a friction head loss h > 0. With the loss
// known, sqrt(f) V = sqrt(2 g d h/l) and the relation gives V in closed form:
// Q = (pi/4) d^2 (-2) sqrt(2 g d h/l) log10(eps/(3.7 d) + 2.51 nu/(d sqrt(2 g d h/l))).
inline Logged colebrook_discharge_logged(const Pipe& p, double g, double nu, double h) {
  const double pi = 3.14159265358979323846;
  const double u = std::sqrt(2 * g * p.d * h / p.l);
  const double rough = p.eps / (3.7 * p.d), viscous = 2.51 * nu / (p.d * u);
  const double lg = std::log10(rough + viscous);
  return {pi / 4 * p.d * p.d * -2 * u * lg, lg, viscous, rough};
}
inline double colebrook_discharge(const Pipe& p, double g, double nu, double h) {
  return colebrook_discharge_logged(p, g, nu, h).value;
}

// Discharge for a friction head loss h > 0 by the explicit relation, or by
// Colebrook-White.
inline double discharge_by(bool colebrook, const Pipe& p, double g, double nu, double h) {
  return colebrook ? colebrook_discharge(p, g, nu, h) : discharge(p, g, nu, h);
}

// Discharge for a friction head loss h of laminar flow, f = 64/Re
// (Hagen-Poiseuille): Q = pi g d^4 h/(128 nu l).
inline double laminar_discharge(const Pipe& p, double g, double nu, double h) {
  return 3.14159265358979323846 * g * std::pow(p.d, 4) * h / (128 * nu * p.l);
}

// Discharge towards a junction at head hj from a reservoir at z, times
// `scale` (negative when the reservoir lies below the junction).
inline double inflow(bool colebrook, const Pipe& p, double g, double nu, double z, double hj, double scale = 1) {
  double dh = z - hj;
  if (dh == 0) return 0;
  return std::copysign(scale * discharge_by(colebrook, p, g, nu, std::fabs(dh)), dh);
}
// The same with laminar flow in the pipe.
inline double laminar_inflow(const Pipe& p, double g, double nu, double z, double hj, double scale = 1) {
  return scale * laminar_discharge(p, g, nu, z - hj);
}

// The explicit discharge relation is Colebrook-White's closed form with its
// constants rounded: its leading constant 0.9650001 against
// (pi/4) 2 sqrt(2)/ln(10) = 0.9647633 makes every discharge larger by this
// common ratio, and its viscous constant 1.784 against 2.51/sqrt(2) = 1.7748
// adds a residual that depends on the pipe and the loss (discharge_residual).
inline double discharge_constant_ratio() {
  const double pi = 3.14159265358979323846;
  return 0.9650001 / (pi / 4 * 2 * std::sqrt(2.0) / std::log(10.0));
}

// The range of a relative error, lo <= error <= hi.
struct Band {
  double lo = 0, hi = 0;
  // A NaN leaves the band as it was.
  void take(double e) {
    if (e < lo) lo = e;
    if (e > hi) hi = e;
  }
  double end(double sign) const { return sign > 0 ? hi : lo; }  // the upper end for +1, the lower for -1
};

// One point of a band: the relative error e = r - 1 of the explicit
// relation, ln r, and the slope d ln r / d ln x as two parts, one that
// cannot fall and one that cannot rise as x grows. `monotone` says the
// parts are so from this point up (false where the relation leaves the
// range where that holds, or a figure is not finite); `rises`, that ln r
// itself cannot fall from this point up.
// (No default values: a band's array of 401 is filled only where taken.)
struct BandPoint {
  double e, log_ratio, rising, falling;
  bool monotone, rises;
};

// The point of ratio r with its slope's parts, monotone where the relations
// lie in the range where the parts are so and every figure is finite.
inline BandPoint band_point(double r, double rising, double falling, bool in_range, bool rises) {
  const double log_ratio = std::log(r);
  const bool monotone = in_range && std::isfinite(log_ratio) && std::isfinite(rising) && std::isfinite(falling);
  return {r - 1, log_ratio, rising, falling, monotone, rises && monotone};
}

// The range of e over 401 points evenly spaced in log x from lo to hi, each
// a 400th power of the ratio above the one before (the last is hi itself),
// the same as taking every point; `at(x)` gives a point. The slope of ln r
// between two points taken lies between the least and the greatest sum of
// the parts at the ends (the rising part at the lower end plus the falling
// one at the upper, and the reverse). Where that slope keeps one sign, the
// points between lie between the two next to the ends; elsewhere ln r lies
// under the lines from the ends with the greatest slope and above those
// with the least. The points between are taken, halving, only where that
// leaves room for one beyond the range so far, by more than the rounding of
// the figures (1E-12, a thousand times it): a smooth band takes a few
// points, not 401. Where a point is not monotone every point is taken.
template <class At>
Band sampled_band(double lo, double hi, const At& at) {
  constexpr int last = 400;
  Band band{1e300, -1e300};
  std::array<double, last + 1> x;
  std::array<BandPoint, last + 1> point;
  std::array<bool, last + 1> taken{};
  const double step = std::pow(hi / lo, 1.0 / last);
  x[0] = lo;
  // Every sample point once.
  for (int k = 1; k < last; ++k) x[k] = x[k - 1] * step;
  x[last] = hi;
  double log_hi = 0, log_lo = 0;  // ln r where the band's ends were found
  bool every = !(lo > 0 && hi > lo && std::isfinite(hi));
  auto take = [&](int k) {
    if (taken[k]) return;
    point[k] = at(x[k]);
    taken[k] = true;
    const BandPoint& p = point[k];
    if (p.e > band.hi) band.hi = p.e, log_hi = p.log_ratio;
    if (p.e < band.lo) band.lo = p.e, log_lo = p.log_ratio;
    every = every || !p.monotone;
  };
  const double log_step = every ? 0 : std::log(hi / lo) / last, margin = 1e-12;
  // Whether ln r from `down` to `up` lies inside the band by the margin.
  auto inside = [&](double down, double up) { return up + margin < log_hi - margin && down - margin > log_lo + margin; };
  // Whether a point strictly between i and j (both taken) may lie outside
  // the band; where ln r is monotone between them, the two points next to
  // the ends are taken, and the question is about those strictly between them.
  auto may_widen = [&](int& i, int& j) {
    const BandPoint &a = point[i], &b = point[j];
    const double slack = 1e-9 * (std::fabs(a.rising) + std::fabs(b.rising) + std::fabs(a.falling) +
                                 std::fabs(b.falling)) + margin;
    double least = a.rising + b.falling - slack, most = b.rising + a.falling + slack;
    if (a.rises) least = std::fmax(least, 0.0);
    if (least >= 0 || most <= 0) {
      take(i + 1);
      take(j - 1);
      ++i, --j;
      const double ga = point[i].log_ratio, gb = point[j].log_ratio;
      return !every && j - i >= 2 && !inside(std::fmin(ga, gb), std::fmax(ga, gb));
    }
    const double dt = (j - i) * log_step * (1 + 1e-9) + margin, ga = a.log_ratio, gb = b.log_ratio;
    // Under min(ga + most s, gb - least (dt - s)) for s in [0, dt]: the
    // greatest at an end or where the lines cross; above the max of
    // ga + least s and gb - most (dt - s): the least likewise.
    double up = std::fmax(std::fmin(ga, gb - least * dt), std::fmin(ga + most * dt, gb));
    double down = std::fmin(std::fmax(ga, gb - most * dt), std::fmax(ga + least * dt, gb));
    const double s_up = (gb - ga - least * dt) / (most - least), s_down = (ga - gb + most * dt) / (most - least);
    if (s_up > 0 && s_up < dt) up = std::fmax(up, ga + most * s_up);
    if (s_down > 0 && s_down < dt) down = std::fmin(down, ga + least * s_down);
    return !inside(down, up);
  };
  take(0);
  take(last);
  // At most 399 halvings, each taking one new point: the pairs of points
  // taken whose points between may widen the band.
  std::array<std::pair<int, int>, last> open;
  int n_open = 0;
  open[n_open++] = {0, last};
  while (n_open > 0 && !every) {
    auto [i, j] = open[--n_open];
    if (j - i < 2 || !may_widen(i, j)) continue;
    const int m = (i + j) / 2;
    take(m);
    open[n_open++] = {i, m};
    open[n_open++] = {m, j};
  }
  // Every sample point once, where a slope cannot bound them.
  for (int k = 0; every && k <= last; ++k) take(k);
  return band;
}

// The range of explicit / Colebrook-White - 1 of the friction factor over
// Reynolds numbers from re_lo to re_hi (401 points, evenly spaced in log re,
// as sampled_band takes them). With L = ln(rough + viscous) of the explicit
// relation (viscous = 5.74/re^0.9, s = viscous/(rough + viscous)) and
// w = b/(a + b x) of Colebrook-White's x = 1/sqrt(f) (b = 2.51/re, k = 2/ln 10),
// d ln r / d ln re = 1.8 s/L + 2 k w/(1 + k w): where L < 0 the first part
// cannot fall as re grows (s falls, |L| grows) and the second cannot rise
// (x grows and b x falls, so w falls).
inline Band factor_band(double eps_over_d, double re_lo, double re_hi) {
  const double k = 2 / std::log(10.0);
  return sampled_band(re_lo, re_hi, [&](double re) {
    const Logged explicit_f = friction_factor_logged(eps_over_d, re);
    const double x = colebrook_root_from(eps_over_d, re, explicit_f.value);
    const double r = explicit_f.value / (1 / (x * x)), b = 2.51 / re, w = b / (explicit_f.rough + b * x);
    const double s = explicit_f.viscous / (explicit_f.rough + explicit_f.viscous);
    return band_point(r, 1.8 * s / explicit_f.log, 2 * k * w / (1 + k * w),
                      explicit_f.log < 0 && explicit_f.rough >= 0 && explicit_f.viscous > 0 && x > 0 && w > 0, false);
  });
}

// The range of explicit / (Colebrook-White x common ratio) - 1 of a pipe's
// discharge over head losses from h_lo to h_hi (401 points, evenly spaced in
// log h, as sampled_band takes them): what the viscous constant leaves once
// the common ratio is taken out. Each discharge is d^2 u times -ln(rough +
// viscous) (or log10), u ~ sqrt(h) and viscous ~ 1/u, so
// d ln r / d ln h = (sigma_e/|L_e| - sigma_c/|L_c|)/2 with sigma = viscous/(rough
// + viscous) and L the natural log of each: where both logs are negative,
// each sigma/|L| falls as h grows. And sigma/|L| grows with viscous (sigma
// grows, |L| falls), whose explicit constant 1.784 exceeds Colebrook-White's
// 2.51/sqrt(2) at every h: so ln r rises with h.
inline Band discharge_band(const Pipe& p, double g, double nu, double h_lo, double h_hi) {
  const double ratio = discharge_constant_ratio(), ln10 = std::log(10.0);
  return sampled_band(h_lo, h_hi, [&](double h) {
    const Logged e = discharge_logged(p, g, nu, h), c = colebrook_discharge_logged(p, g, nu, h);
    const double r = e.value / (ratio * c.value);
    const double sigma_c = c.viscous / (c.rough + c.viscous), sigma_e = e.viscous / (e.rough + e.viscous);
    const bool in_range = e.log < 0 && c.log < 0 && e.rough >= 0 && e.viscous > 0 && c.viscous > 0;
    return band_point(r, 0.5 * sigma_c / (c.log * ln10), -0.5 * sigma_e / e.log, in_range, in_range);
  });
}

// Whether x lies within a factor `factor` of centre, as a band measured from
// centre / factor to centre * factor must hold the point it is used for.
inline bool within_factor(double x, double centre, double factor) {
  return x >= centre / factor && x <= centre * factor;
}

// The largest |value(signs) - reference| over the 2^n choices of signs +1/-1
// for n perturbations, each sign choosing one end of a perturbation's band:
// where the result is monotone in every perturbation, its extremes lie at
// these corners, so this bounds how far n independent errors, each within its
// band, can move it from the reference. 2^n values: for a few perturbations
// only (at most 4); a root of a balance takes extreme_corner_bound below.
template <class Value>
double corner_bound(int n, double reference, const Value& value) {
  if (n < 0 || n > 4) throw std::invalid_argument("corner_bound: 2^n corners, for n of 0 to 4");
  std::vector<double> signs(n);
  double worst = 0;
  // Every corner once, at most 16: bit i of c gives the sign of perturbation i.
  for (unsigned c = 0; c < (1u << n); ++c) {
    // Every perturbation once.
    for (int i = 0; i < n; ++i) signs[i] = (c >> i) & 1 ? 1.0 : -1.0;
    worst = std::fmax(worst, std::fabs(value(signs) - reference));
  }
  return worst;
}

// The same bound for a root x(signs) of a balance F(x; signs) = 0 that is
// monotone in x, and in each perturbation with a sign that does not change
// near the root (a pipe's discharge, scaled, moves a sum of discharges one
// way): at two corners, not 2^n. The corner where every perturbation takes
// the end that raises F gives the highest F at every x of all the corners,
// so its root lies beyond every other corner's on the side that F's slope
// points to, and the corner of the opposite ends gives the root beyond them
// on the other side: every root of the box lies between those two, and the
// largest distance from the reference is at one of them. `balance(signs)`
// is F at the reference with the perturbations at `signs`, `root(signs)`
// the root; n + 1 values of F and two roots.
template <class Balance, class Root>
double extreme_corner_bound(int n, double reference, const Balance& balance, const Root& root) {
  std::vector<double> probe(n, -1.0), raising(n), lowering(n);
  const double base = balance(probe);
  // Every perturbation once: the end of its band that raises F, found by
  // moving it alone from the lower end to the upper.
  for (int i = 0; i < n; ++i) {
    probe[i] = 1;
    raising[i] = balance(probe) >= base ? 1.0 : -1.0;
    lowering[i] = -raising[i];
    probe[i] = -1;
  }
  return std::fmax(std::fabs(root(raising) - reference), std::fabs(root(lowering) - reference));
}

// ---- Flow regimes ----

// The Reynolds number of discharge q in a pipe of diameter d: 4 |q| / (pi d nu).
inline double reynolds(double q, double d, double nu) {
  return 4 * std::fabs(q) / (3.14159265358979323846 * d * nu);
}

// The turbulent relations (the explicit ones and Colebrook-White) hold from
// Re = 4000; below 2000 the flow is laminar, with f = 64/Re; between the
// two it is in transition, where no friction relation holds. Each regime's
// Re is that of its own solution.
inline constexpr double kLaminarBelow = 2000, kTurbulentFrom = 4000;

// A Reynolds number as a reason shows it: whole from 100 up, else 3 digits.
inline std::string shown_re(double re) { return shown(re, std::fabs(re) >= 100 ? "%.0f" : "%.3g"); }

// Why the turbulent relations do not hold for `what` ("pipe 2") at the
// Reynolds number re that they give it, or "" where they do (and for a
// figure that is not finite). Their own Re below their range says only that:
// whether the flow is laminar or in transition takes the solution of each
// regime (laminar and transition below).
inline std::string not_turbulent(const std::string& what, double re) {
  if (!(re < kTurbulentFrom)) return "";
  return what + " runs at Re = " + shown_re(re) +
         " by the turbulent relations, below their range (from 4000), where they do not hold";
}

// Why `what` flows laminar: its laminar solution (f = 64/Re) runs at Re =
// re_laminar, below 2000.
inline std::string laminar(const std::string& what, double re_laminar) {
  return what + " runs at Re = " + shown_re(re_laminar) +
         " with f = 64/Re: the flow is laminar (below 2000), where the turbulent relations do not hold";
}

// Why `what` is in transition: its laminar solution runs at Re = re_laminar,
// from 2000, and its turbulent (Colebrook-White) one at re_turbulent, below
// 4000, so neither regime holds.
inline std::string transition(const std::string& what, double re_laminar, double re_turbulent) {
  return what + " would run at Re = " + shown_re(re_laminar) + " with f = 64/Re and at Re = " +
         shown_re(re_turbulent) +
         " by Colebrook-White, neither in its own range: the flow is in the transition from laminar to turbulent "
         "(2000 to 4000), where no friction relation holds";
}

// The first of a network's pipes (numbered from `first`) whose discharge
// q[i], not 0, leaves it below the turbulent range: the reason, or "" for
// none.
inline std::string network_not_turbulent(const std::vector<Pipe>& pipes, const std::vector<double>& q, double nu,
                                         int first) {
  // Every pipe once; one without flow has no friction in either relation.
  for (std::size_t i = 0; i < pipes.size() && i < q.size(); ++i) {
    if (q[i] == 0) continue;
    const std::string pipe = "pipe " + std::to_string(first + static_cast<int>(i));
    std::string why = not_turbulent(pipe, reynolds(q[i], pipes[i].d, nu));
    if (!why.empty()) return why + "; nothing to compare with";
  }
  return "";
}

// Where every pipe of a network solved with f = 64/Re (discharges q, pipes
// without flow aside) runs below Re = 2000, the laminar flow's reason,
// naming the fastest pipe (numbered from `first`); else "".
inline std::string network_laminar(const std::vector<Pipe>& pipes, const std::vector<double>& q, double nu,
                                   int first) {
  double top = -1;
  int fastest = -1;
  // Every pipe once.
  for (std::size_t i = 0; i < pipes.size() && i < q.size(); ++i) {
    if (q[i] == 0) continue;
    const double re = reynolds(q[i], pipes[i].d, nu);
    if (!(re < kLaminarBelow)) return "";
    if (re > top) top = re, fastest = static_cast<int>(i);
  }
  if (fastest < 0) return "";
  return laminar("pipe " + std::to_string(first + fastest), top) +
         " (the fastest: every pipe with f = 64/Re runs below 2000); nothing to compare with";
}

// Why a network's result has no Colebrook-White comparison, or "" where it
// has one: `laminar_why` (network_laminar's reason, "" for none), else the
// first pipe below the turbulent range (network_not_turbulent), else
// `unsolved` where Colebrook-White found no solution.
inline std::string no_comparison(const std::string& laminar_why, const std::vector<Pipe>& pipes,
                                 const std::vector<double>& q, double nu, int first, bool solved,
                                 const char* unsolved) {
  if (!laminar_why.empty()) return laminar_why;
  std::string why = network_not_turbulent(pipes, q, nu, first);
  if (!why.empty() || solved) return why;
  return unsolved;
}

// A row of a printed result beside Colebrook-White's: a comparison of two
// models, ok or OUTSIDE by its bound alone (row's arguments).
template <class... Args>
Row comparison_row(Args&&... args) {
  Row r = row(std::forward<Args>(args)...);
  r.comparison = true;
  return r;
}

// ---- Data warnings shared by the pipe programs ----

// One warning "NAME = value: what" for each item of the record named so
// (a pipe record holds one of each) whose decimal is `bad`; a NaN decimal,
// an item that does not read as a number, compares false.
inline void warn_item(const RunView& record, const char* name, bool (*bad)(double), const char* what,
                      std::vector<std::string>& warnings) {
  // Every item once.
  for (const Item& item : record.items)
    if (std::string_view(item.name) == name && bad(item.decimal))
      warnings.push_back(std::string(name) + " = " + shown(item.decimal, "%g") + ": " + what);
}
inline bool not_positive(double x) { return x <= 0; }
inline bool negative(double x) { return x < 0; }
inline bool below_one(double x) { return x < 1; }

// Gravity and viscosity that are not positive.
inline void warn_fluid(const RunView& record, const char* viscosity, std::vector<std::string>& warnings) {
  warn_item(record, "G", not_positive, "gravity must be positive", warnings);
  warn_item(record, viscosity, not_positive, "the kinematic viscosity must be positive", warnings);
}

// A pipe's length and diameter that are not positive, a negative roughness,
// and a roughness at or above the diameter (the two items swapped, most
// likely: a roughness is a small fraction of a diameter).
inline void warn_pipe(const RunView& record, const char* length, const char* diameter, const char* roughness,
                      std::vector<std::string>& warnings) {
  warn_item(record, length, not_positive, "a pipe needs a positive length", warnings);
  warn_item(record, diameter, not_positive, "a pipe needs a positive diameter", warnings);
  warn_item(record, roughness, negative, "a negative roughness", warnings);
  const Item* d = record.item(diameter);
  const Item* eps = record.item(roughness);
  if (d != nullptr && eps != nullptr && d->decimal > 0 && eps->decimal >= d->decimal)
    warnings.push_back(std::string(roughness) + " = " + shown(eps->decimal, "%g") + ": a roughness at or above the " +
                       "diameter " + diameter + " = " + shown(d->decimal, "%g") + ": are the two swapped?");
}

}  // namespace accurate::pipe_flow
