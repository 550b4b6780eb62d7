// The accurate numerical tools, all in double: root finding and bracketing,
// adaptive quadrature, Simpson's rule, one-step marches of small systems, and
// the bounds of printed digits and single precision.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "accurate/accurate.h"

namespace accurate {


namespace {

// Gauss-Kronrod 7-15 on [a, b]: the 15-point estimate and its error estimate.
void kronrod(const std::function<double(double)>& f, double a, double b, double& value, double& error) {
  static const double xk[8] = {0.991455371120812639, 0.949107912342758525, 0.864864423359769073,
                               0.741531185599394440, 0.586087235467691130, 0.405845151377397167,
                               0.207784955007898468, 0.0};
  static const double wk[8] = {0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                               0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                               0.204432940075298892, 0.209482141084727828};
  static const double wg[4] = {0.129484966168869693, 0.279705391489276668, 0.381830050505118945,
                               0.417959183673469388};
  double c = (a + b) / 2, h = (b - a) / 2;
  double k = wk[7] * f(c), g = wg[3] * f(c);
  for (int i = 0; i < 7; ++i) {
    double s = f(c - h * xk[i]) + f(c + h * xk[i]);
    k += wk[i] * s;
    if (i % 2 == 1) g += wg[i / 2] * s;
  }
  value = k * h;
  error = std::fabs((k - g) * h);
}

double adaptive(const std::function<double(double)>& f, double a, double b, double tol, int depth) {
  double value, error;
  kronrod(f, a, b, value, error);
  if (error <= tol || depth > 40) return value;
  double m = (a + b) / 2;
  return adaptive(f, a, m, tol / 2, depth + 1) + adaptive(f, m, b, tol / 2, depth + 1);
}

// y + h k, value by value.
State advanced(const State& y, double h, const State& k) {
  State out(y);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += h * k[i];
  return out;
}

}  // namespace

double find_root(const std::function<double(double)>& f, double lo, double hi, double width) {
  if (width <= 0) width = std::max(1e-12 * std::fabs(hi - lo), 1e-15);
  double flo = f(lo), fhi = f(hi);
  if (std::isnan(flo) || std::isnan(fhi)) throw std::invalid_argument("find_root: the function is NaN at an end");
  if (flo == 0) return lo;
  if (fhi == 0) return hi;
  if ((flo > 0) == (fhi > 0)) throw std::invalid_argument("find_root: no sign change in the bracket");
  // Halvings until the bracket is `width` wide; the result is its midpoint.
  while (hi - lo > width) {
    double mid = (lo + hi) / 2;
    double fm = f(mid);
    if (fm == 0) return mid;
    if ((fm > 0) == (flo > 0)) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2;
}

double integrate(const std::function<double(double)>& f, double a, double b, double tol) {
  return adaptive(f, a, b, tol, 0);
}

double simpson(const std::function<double(double)>& f, double a, double b, int n) {
  double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int j = 1; j < n; ++j) sum += (j % 2 == 1 ? 4 : 2) * f(a + j * h);
  return sum * h / 3;
}

State rk4_step(const Rates& f, double t, const State& y, double h) {
  State k1 = f(t, y);
  State k2 = f(t + h / 2, advanced(y, h / 2, k1));
  State k3 = f(t + h / 2, advanced(y, h / 2, k2));
  State k4 = f(t + h, advanced(y, h, k3));
  State out(y);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  return out;
}

State heun_step(const Rates& f, double t, const State& y, double h) {
  State k1 = f(t, y);
  State k2 = f(t + h, advanced(y, h, k1));
  State out(y);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += 0.5 * (h * k1[i] + h * k2[i]);
  return out;
}


std::optional<std::pair<double, double>> bracket_out(const std::function<double(double)>& f, double a, double b) {
  // Both ends move out together, a factor of 2 a step, until the signs
  // differ or the ends leave 1e-30 .. 1e30.
  double fa = f(a), fb = f(b);
  for (int k = 0; k < 200; ++k) {
    if (std::isfinite(fa) && std::isfinite(fb) && (fa > 0) != (fb > 0)) return std::make_pair(a, b);
    if (fa == 0) return std::make_pair(a, a);
    if (fb == 0) return std::make_pair(b, b);
    if (a > 1e-30) fa = f(a /= 2);
    if (b < 1e30) fb = f(b *= 2);
    if (a <= 1e-30 && b >= 1e30) break;
  }
  return std::nullopt;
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
  for (int j = 0; j <= n; ++j) {
    double y = a + j * h;
    double weight = (j == 0 || j == n) ? 1 : (j % 2 == 1 ? 4 : 2);
    double d = 1e-6 * std::max(1.0, std::fabs(y));
    double slope = std::fabs(f(y + d) - f(y - d)) / (2 * d);
    double abscissa = j * single_ulp(h) + single_ulp(y);
    bound += weight * h / 3 * (slope * abscissa + single_ulp(f(y)));
  }
  return bound + std::fabs(simpson(f, a, b, n)) * single_ulp(h) / h;
}

std::string shown(double x, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, x);
  return buf;
}

}  // namespace accurate
