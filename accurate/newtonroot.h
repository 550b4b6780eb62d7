// newtonroot: a root of A0 + A1 x + A2 x^2 + A3 sin(OMEGA x) by nine Newton
// steps from X0.
#pragma once

#include <optional>
#include <vector>

#include "accurate/accurate.h"

namespace accurate {

// The function and its Newton steps in double.
struct NewtonFunction {
  double A0 = 0, A1 = 0, A2 = 0;  // coefficients of the quadratic
  double A3 = 0, OMEGA = 0;       // amplitude and factor (radians) of the sine term
  double X0 = 0;                  // starting estimate

  static NewtonFunction from(const RunView& run);
  double f(double x) const;
  double fd(double x) const;
  // The estimates of `count` Newton steps from X0 (fewer if F' is 0 on the way).
  std::vector<double> steps(int count) const;
  // The root the steps from X0 run to, taken on in double until they stop
  // moving and refined by bisection across its sign change; failing that,
  // the sign change nearest `near`; none if F shows none within 1e6 of it.
  std::optional<double> root(double near) const;
  // A root of even multiplicity, which F does not cross: the root of F'
  // (its sign change nearest `near`, within 1e6) where F is 0 to the
  // rounding of its terms, the minimum of |F| reaching 0; none otherwise.
  std::optional<double> multiple_root(double near) const;
  // How far the root moves when every datum is stored in single: dF/dp
  // times each datum's rounding, over |F'|.
  double data_stores(double root) const;
};

// The root beside the last printed X, and 0 beside the last printed FX;
// the bounds are the nine steps' bias in double, the data and X in single
// and the printed digits. Nine steps that have not reached the root come
// out outside, and the reason says how far they stopped. At a multiple root
// (no sign change, a minimum of |F| reaching 0) the steps converge only
// linearly: their bias is allowed, and the reason says so.
std::vector<Row> newtonroot(const RunView& run);

// A zero derivative at X0 (the first step divides by zero and the run
// stops); a function without a root: a constant, or a quadratic without a
// real root where the sine term is absent.
std::vector<std::string> newtonroot_data(const RunView& record);

}  // namespace accurate
