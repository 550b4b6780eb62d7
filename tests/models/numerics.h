// The accurate numerical tools of the double-precision models, all in
// double: a root finder, adaptive quadrature, Simpson's rule and one-step
// marches of small systems.
#pragma once

#include <functional>
#include <vector>

namespace models {

// The root of f in [lo, hi], bisected to a width of `width` (default 1e-12
// of the bracket's size, at least 1e-15). Precondition: f changes sign over
// the bracket (an end where f is 0 is the root); a bracket without a sign
// change, or an f that is NaN at an end, is a std::invalid_argument.
double find_root(const std::function<double(double)>& f, double lo, double hi, double width = 0);

// The integral of f over [a, b] by adaptive Gauss-Kronrod (7-15) quadrature
// to an absolute error of about `tol`.
double integrate(const std::function<double(double)>& f, double a, double b, double tol = 1e-12);

// The composite Simpson rule on n (even) intervals of [a, b], in double with
// exact nodes: the method itself, to measure its own bias.
double simpson(const std::function<double(double)>& f, double a, double b, int n);

// ---- Marches of y' = f(t, y) for a state of a few values ----

using State = std::vector<double>;
using Rates = std::function<State(double t, const State& y)>;
using Step = State (*)(const Rates& f, double t, const State& y, double h);

// One step of size h of the classical fourth-order Runge-Kutta scheme.
State rk4_step(const Rates& f, double t, const State& y, double h);

// One step of size h of Heun's second-order scheme, as the marching programs
// take it: the mean of the rate at the start and the rate at the end that
// the first rate predicts.
State heun_step(const Rates& f, double t, const State& y, double h);

}  // namespace models
