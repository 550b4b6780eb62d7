// The accurate numerical tools, all in double: root finding and bracketing,
// adaptive quadrature, Simpson's rule, marches of small systems, and the
// bounds of printed digits and single precision; with the meter of their
// work and the setting of their tolerances.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "accurate/accurate.h"

namespace accurate {

namespace {

// The work done on this thread, the count past which a tool throws, and
// the figure of that limit for its message; the tolerances' factor, and
// whether a check works out what its reasons alone show.
thread_local long work = 0;
thread_local long work_end = std::numeric_limits<long>::max();
thread_local long work_limit = 0;
thread_local double tolerance_factor = 1;
thread_local bool reasons = true;

void spend(long units) {
  work += units;
  if (work > work_end)
    throw NoAnswer("the accurate answer would take more than the check's " + std::to_string(work_limit) +
                   " function values");
}

double value_of(const std::function<double(double)>& f, double x) {
  spend(1);
  return f(x);
}

// Gauss-Kronrod 7-15 on [a, b]: the 15-point estimate, its error estimate
// |Kronrod - Gauss| and the 15-point estimate of the integral of |f|.
struct Piece {
  double a = 0, b = 0, value = 0, error = 0, magnitude = 0;
};

Piece kronrod(const std::function<double(double)>& f, double a, double b) {
  static const double xk[8] = {0.991455371120812639, 0.949107912342758525, 0.864864423359769073,
                               0.741531185599394440, 0.586087235467691130, 0.405845151377397167,
                               0.207784955007898468, 0.0};
  static const double wk[8] = {0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                               0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                               0.204432940075298892, 0.209482141084727828};
  static const double wg[4] = {0.129484966168869693, 0.279705391489276668, 0.381830050505118945,
                               0.417959183673469388};
  double c = std::midpoint(a, b), h = b / 2 - a / 2;
  double fc = value_of(f, c);
  double k = wk[7] * fc, g = wg[3] * fc, m = wk[7] * std::fabs(fc);
  // The 14 nodes off the centre, in pairs.
  for (int i = 0; i < 7; ++i) {
    double lo = value_of(f, c - h * xk[i]), hi = value_of(f, c + h * xk[i]);
    k += wk[i] * (lo + hi);
    m += wk[i] * (std::fabs(lo) + std::fabs(hi));
    if (i % 2 == 1) g += wg[i / 2] * (lo + hi);
  }
  return {a, b, k * h, std::fabs((k - g) * h), m * h};
}

// Whether the halves of [a, b] keep every node strictly inside and apart
// from its ends: the nodes nearest an end lie 0.0043 of a half's width
// from it, which must exceed the spacing of the doubles there.
bool halvable(double a, double b) {
  double end = std::fmax(std::fabs(a), std::fabs(b));
  double spacing = std::nextafter(end, std::numeric_limits<double>::infinity()) - end;
  return (b - a) > 500 * spacing;
}

// y + h k, value by value.
State advanced(const State& y, double h, const State& k) {
  State out(y);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += h * k[i];
  return out;
}

std::string figure(double x) { return shown(x, "%.3g"); }

}  // namespace

long work_done() { return work; }

WorkLimit::WorkLimit(long limit) : saved_(work_end) {
  long end = work > std::numeric_limits<long>::max() - limit ? std::numeric_limits<long>::max() : work + limit;
  if (end < work_end) {
    work_end = end;
    work_limit = limit;
  }
}
WorkLimit::~WorkLimit() { work_end = saved_; }

Finer::Finer(double factor) : saved_(tolerance_factor) {
  if (!(factor > 0 && factor <= 1)) throw std::invalid_argument("a finer tolerance needs a factor in (0, 1]");
  tolerance_factor *= factor;
}
Finer::~Finer() { tolerance_factor = saved_; }

double fineness() { return tolerance_factor; }

Reasons::Reasons(bool wanted) : saved_(reasons) { reasons = reasons && wanted; }
Reasons::~Reasons() { reasons = saved_; }

bool reasons_wanted() { return reasons; }

double find_root(const std::function<double(double)>& f, double lo, double hi, double width) {
  if (!(std::isfinite(lo) && std::isfinite(hi)))
    throw std::invalid_argument("an end of the root's bracket is not a finite number");
  if (hi < lo) std::swap(lo, hi);
  double flo = value_of(f, lo), fhi = value_of(f, hi);
  if (std::isnan(flo) || std::isnan(fhi)) throw std::invalid_argument("the function is NaN at an end of the root's bracket");
  if (flo == 0) return lo;
  if (fhi == 0) return hi;
  if ((flo > 0) == (fhi > 0)) throw std::invalid_argument("the root's bracket shows no sign change");
  const double relative = 1e-12 * fineness(), absolute = width > 0 ? width * fineness() : 0;
  // At most 2100 halvings: each halves the bracket, whose width starts
  // below 2^1025 and, while a double lies inside, is at least 2^-1074.
  for (int halvings = 0; halvings < 2100; ++halvings) {
    double mid = std::midpoint(lo, hi);
    if (!(lo < mid && mid < hi)) break;  // neighbouring doubles: nothing left to halve
    double goal = absolute > 0 ? absolute : relative * std::fmin(std::fabs(lo), std::fabs(hi));
    if (hi - lo <= goal) break;
    double fm = value_of(f, mid);
    if (fm == 0) return mid;
    if ((fm > 0) == (flo > 0)) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
    }
  }
  return std::midpoint(lo, hi);
}

std::optional<std::pair<double, double>> bracket_out(const std::function<double(double)>& f, double a, double b) {
  // At most 200 steps: both ends move out together, a factor of 2 a step,
  // until the signs differ or the ends leave 1e-30 .. 1e30 (2^200 > 1e60).
  double fa = value_of(f, a), fb = value_of(f, b);
  for (int k = 0; k < 200; ++k) {
    if (std::isfinite(fa) && std::isfinite(fb) && (fa > 0) != (fb > 0)) return std::make_pair(a, b);
    if (fa == 0) return std::make_pair(a, a);
    if (fb == 0) return std::make_pair(b, b);
    if (a > 1e-30) fa = value_of(f, a /= 2);
    if (b < 1e30) fb = value_of(f, b *= 2);
    if (a <= 1e-30 && b >= 1e30) break;
  }
  return std::nullopt;
}

std::optional<double> root_near(const std::function<double(double)>& f, double guess, double (*width)(double lo)) {
  if (!(guess > 0 && std::isfinite(guess))) return std::nullopt;
  auto bracket = bracket_out(f, guess / 2, guess * 2);
  if (!bracket) return std::nullopt;
  return find_root(f, bracket->first, bracket->second, width != nullptr ? width(bracket->first) : 0);
}

Quadrature quadrature(const std::function<double(double)>& f, double a, double b, double tol, long max_evaluations) {
  Quadrature q;
  if (a == b) {
    q.resolved = true;
    return q;
  }
  if (!(std::isfinite(a) && std::isfinite(b))) {
    q.value = q.error = std::numeric_limits<double>::quiet_NaN();
    return q;
  }
  const double sign = b < a ? -1 : 1;
  if (b < a) std::swap(a, b);
  const double goal = tol * fineness();
  auto worse = [](const Piece& x, const Piece& y) { return x.error < y.error; };
  std::vector<Piece> open{kronrod(f, a, b)};  // a heap, the largest error first
  std::vector<Piece> settled;                  // too narrow to halve
  double settled_error = 0;                    // theirs, which no halving can lower
  q.evaluations = 15;
  double value = open[0].value, error = open[0].error, magnitude = open[0].magnitude;
  // At most 2 max_evaluations / 15 passes: each halves an interval at 30
  // values of f, or settles one of the at most max_evaluations / 15.
  while (!open.empty()) {
    if (!std::isfinite(value) || !std::isfinite(error)) {
      q.value = q.error = std::numeric_limits<double>::quiet_NaN();
      return q;
    }
    double enough = std::fmax(goal, 50 * std::numeric_limits<double>::epsilon() * magnitude);
    if (error <= enough) {
      q.resolved = true;
      break;
    }
    // The settled intervals alone too uncertain, or the evaluations spent.
    if (settled_error > enough || q.evaluations + 30 > max_evaluations) break;
    std::pop_heap(open.begin(), open.end(), worse);
    Piece worst = open.back();
    open.pop_back();
    if (!halvable(worst.a, worst.b)) {
      settled.push_back(worst);
      settled_error += worst.error;
      continue;
    }
    double mid = std::midpoint(worst.a, worst.b);
    Piece left = kronrod(f, worst.a, mid), right = kronrod(f, mid, worst.b);
    q.evaluations += 30;
    value += left.value + right.value - worst.value;
    error += left.error + right.error - worst.error;
    magnitude += left.magnitude + right.magnitude - worst.magnitude;
    for (const Piece& half : {left, right}) {
      open.push_back(half);
      std::push_heap(open.begin(), open.end(), worse);
    }
  }
  // The sums afresh, free of the running sums' cancellations.
  q.value = q.error = 0;
  for (const std::vector<Piece>* pieces : {&open, &settled})
    for (const Piece& piece : *pieces) {
      q.value += piece.value;
      q.error += piece.error;
    }
  q.value *= sign;
  return q;
}

double integrate(const std::function<double(double)>& f, double a, double b, double tol) {
  Quadrature q = quadrature(f, a, b, tol);
  if (!q.resolved && !std::isnan(q.value))
    throw NoAnswer("the quadrature over [" + figure(a) + ", " + figure(b) + "] is still " + figure(q.error) +
                   " uncertain, for " + figure(tol * fineness()) + " asked, after " + std::to_string(q.evaluations) +
                   " values of the integrand");
  return q.value;
}

double simpson(const std::function<double(double)>& f, double a, double b, int n) {
  double h = (b - a) / n;
  double sum = value_of(f, a) + value_of(f, b);
  // The n - 1 inner nodes once each.
  for (int j = 1; j < n; ++j) sum += (j % 2 == 1 ? 4 : 2) * value_of(f, a + j * h);
  return sum * h / 3;
}

State rk4_step(const Rates& f, double t, const State& y, double h) {
  spend(4);
  // One state for the three trial points and the result, formed as y + h k.
  State z(y.size());
  auto trial = [&](double factor, const State& k) -> const State& {
    // Every value once.
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = y[i] + factor * k[i];
    return z;
  };
  State k1 = f(t, y);
  State k2 = f(t + h / 2, trial(h / 2, k1));
  State k3 = f(t + h / 2, trial(h / 2, k2));
  State k4 = f(t + h, trial(h, k3));
  // Every value once.
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = y[i] + h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  return z;
}

State heun_step(const Rates& f, double t, const State& y, double h) {
  spend(2);
  State k1 = f(t, y);
  State k2 = f(t + h, advanced(y, h, k1));
  State out(y);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += 0.5 * (h * k1[i] + h * k2[i]);
  return out;
}

State march(Step step, const Rates& f, double from, State y, double to, double h) {
  if (!(std::isfinite(from) && std::isfinite(to) && std::isfinite(h) && h > 0))
    throw NoAnswer("a march from t = " + figure(from) + " to " + figure(to) + " by steps of " + figure(h) +
                   ": its times must be finite and its step positive");
  const double span = std::fabs(to - from);
  if (span == 0) return y;
  const double count = std::ceil(span / h - 1e-9);
  if (!(count <= kMarchSteps))
    throw NoAnswer("a march over " + figure(span) + " by steps of " + figure(h) + " would take more than " +
                   std::to_string(kMarchSteps) + " steps");
  const long n = std::max(1L, static_cast<long>(count));
  const double direction = to > from ? 1 : -1;
  // n steps, at most kMarchSteps; the last one ends on `to`.
  for (long k = 0; k < n; ++k) {
    double t = from + direction * static_cast<double>(k) * h;
    y = step(f, t, y, k == n - 1 ? to - t : direction * h);
  }
  return y;
}

double half_unit_free(double printed, int significant) {
  if (printed == 0) return 0;
  int e = static_cast<int>(std::floor(std::log10(std::fabs(printed))));
  return 0.5 * std::pow(10.0, e - significant + 1);
}

double half_unit_decimals(int decimals) { return 0.5 * std::pow(10.0, -decimals); }

double single_ulp(double x) { return std::fabs(x) * std::ldexp(1.0, -24); }

double single_rounding(double x) { return std::fabs(static_cast<double>(static_cast<float>(x)) - x); }

double simpson_store_bound(const std::function<double(double)>& f, double a, double b, int n) {
  double h = (b - a) / n;
  double bound = 0;
  // The n + 1 nodes once each.
  for (int j = 0; j <= n; ++j) {
    double y = a + j * h;
    double weight = (j == 0 || j == n) ? 1 : (j % 2 == 1 ? 4 : 2);
    double d = 1e-6 * std::max(1.0, std::fabs(y));
    double slope = std::fabs(value_of(f, y + d) - value_of(f, y - d)) / (2 * d);
    double abscissa = j * single_ulp(h) + single_ulp(y);
    bound += weight * h / 3 * (slope * abscissa + single_ulp(value_of(f, y)));
  }
  return bound + std::fabs(simpson(f, a, b, n)) * single_ulp(h) / h;
}

std::string shown(double x, const char* format) {
  char buf[64];
  // The formats a reason uses, "%g", "%.6g", "%.2e", "%.0E", "%.1f", through
  // std::to_chars, which writes what printf writes for them at a fraction
  // of its cost; any other format, a figure that is not finite or one too
  // long for the buffer through printf itself.
  if (format[0] == '%' && std::isfinite(x)) {
    const char* at = format + 1;
    int precision = 6;
    if (*at == '.') {
      precision = 0;
      ++at;
      // At most two digits; a third leaves the format to printf.
      for (int i = 0; i < 2 && *at >= '0' && *at <= '9'; ++i, ++at) precision = precision * 10 + (*at - '0');
    }
    std::chars_format form{};
    bool known = at[0] != '\0' && at[1] == '\0';
    const bool upper = at[0] == 'G' || at[0] == 'E';  // %G and %E: the same, the exponent's e as E
    if (known && (at[0] == 'g' || at[0] == 'G')) form = std::chars_format::general;
    else if (known && (at[0] == 'e' || at[0] == 'E')) form = std::chars_format::scientific;
    else if (known && at[0] == 'f') form = std::chars_format::fixed;
    else known = false;
    if (known) {
      std::to_chars_result made = std::to_chars(buf, buf + sizeof buf - 1, x, form, precision);
      if (made.ec == std::errc{}) {
        std::string text(buf, made.ptr);
        if (upper) std::replace(text.begin(), text.end(), 'e', 'E');
        return text;
      }
    }
  }
  std::snprintf(buf, sizeof buf, format, x);
  return buf;
}

}  // namespace accurate
