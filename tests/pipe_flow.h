// Pipe flow in double precision, for checking the pipe-system programs
// independently of their single-precision arithmetic: the explicit
// friction-factor and discharge relations, written straight from their
// formulas, and a bisection run to full double accuracy.
#pragma once

#include <cmath>
#include <functional>

namespace pipe_flow {

struct Pipe {
  double l, d, eps;  // length, diameter, absolute roughness
};

// Friction factor for Reynolds number re: 1.325 / ln(eps/(3.7 d) + 5.74/re^0.9)^2.
inline double friction_factor(double eps_over_d, double re) {
  double ln = std::log(eps_over_d / 3.7 + 5.74 / std::pow(re, 0.9));
  return 1.325 / (ln * ln);
}

// Discharge for a friction head loss h > 0:
// -0.9650001 d^2 sqrt(g d h/l) ln(eps/(3.7 d) + 1.784 nu/(d sqrt(g d h/l))).
inline double discharge(const Pipe& p, double g, double nu, double h) {
  double u = std::sqrt(g * p.d * h / p.l);
  return -0.9650001 * p.d * p.d * u * std::log(p.eps / (3.7 * p.d) + 1.784 * nu / (p.d * u));
}

// Discharge towards a junction at head hj from a reservoir at z (negative
// when the reservoir lies below the junction).
inline double inflow(const Pipe& p, double g, double nu, double z, double hj) {
  double dh = z - hj;
  return dh > 0 ? discharge(p, g, nu, dh) : (dh < 0 ? -discharge(p, g, nu, -dh) : 0.0);
}

// The root of f in [lo, hi], where f(lo) and f(hi) differ in sign, to full
// double accuracy (200 halvings).
inline double root(const std::function<double(double)>& f, double lo, double hi) {
  bool rising = f(lo) < f(hi);
  for (int k = 0; k < 200; ++k) {
    double mid = (lo + hi) / 2;
    if ((f(mid) < 0) == rising) lo = mid; else hi = mid;
  }
  return (lo + hi) / 2;
}

// The single nearest to a decimal, as the programs hold their data.
inline double single(double x) { return static_cast<float>(x); }

}  // namespace pipe_flow
