// regulafalsi: the depth behind a surge by Newton steps whose derivative is
// the difference quotient of the last two estimates.
#pragma once

#include <optional>
#include <vector>

#include "accurate/accurate.h"

namespace accurate {

// A surge advancing into still-flowing water, in double.
struct Surge {
  double V1 = 0, Y1 = 0;  // velocity and depth ahead of the surge
  double Q2 = 0;          // discharge per unit width behind it
  double G = 0;           // gravity
  double Y = 0, DYY = 0;  // starting estimate of the depth, offset of the second starting point

  static Surge from(const RunView& run);
  // The program's surge function at depth y with gravity g:
  // (y^2 - Y1^2) - ((V1 y - Q2)^2 / ((y - Y1) y g)) 2 Y1.
  double surge(double y, double g) const;
  double surge(double y) const { return surge(y, G); }
  // The same physics written from scratch, at u = y - Y1 > 0: the surge
  // moves at W = (Q2 - V1 Y1) / u (continuity); in its frame the flux
  // m = Y1 (V1 - W) carries the momentum that balances the hydrostatic
  // forces when m^2 = g y Y1 (y + Y1) / 2.
  double momentum_excess(double u) const;
  // The depth behind the surge: above Y1, bracketed out from the estimate
  // `near` and refined to 1e-12; none if no depth above Y1 balances.
  std::optional<double> depth(double near) const;
  // The program's steps in double: the same start, the same test and at
  // most 15 steps; the estimates after each step.
  std::vector<double> steps() const;
};

// The depth beside the last printed estimate and beside Y2; the bound is
// the same steps' bias in double, the data's single rounding carried by
// dF/dp / dF/dy, one single ulp of the stored estimate and the printed
// digits. Steps that stop short of the depth come out outside.
std::vector<Row> regulafalsi(const RunView& run);

// A depth ahead that is not positive, a gravity that is not positive, a
// start at or below the depth ahead, an offset DYY that is not positive.
std::vector<std::string> regulafalsi_data(const RunView& record);

}  // namespace accurate
