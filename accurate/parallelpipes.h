// parallelpipes: pipes in parallel sharing one head loss and carrying a
// given total discharge; the head loss, a pipe's discharge and the pressure
// at B, with the explicit discharge relation and with Colebrook-White.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accurate/accurate.h"
#include "accurate/pipe_flow.h"

namespace accurate {

// The pipes in double, with the data as the program holds them (each the
// single nearest its decimal).
struct ParallelPipes {
  int N = 0, II = 0;                     // parallel pipes; bisection steps
  double QQ = 0, RH0 = 0, KVIS = 0;      // total discharge, density, kinematic viscosity
  double PA = 0, ZA = 0, ZB = 0, G = 0;  // pressure at A (psi), elevations of A and B, gravity
  std::vector<pipe_flow::Pipe> pipe;     // pipes 1 to N, from index 0
  bool colebrook = false;                // Colebrook-White in place of the explicit relation
  bool laminar = false;                  // f = 64/Re in place of either (before colebrook)
  std::vector<double> scale;             // pipe i's discharge times these

  // The data items of a run, as the program stored them.
  static ParallelPipes from(const RunView& run);

  // Discharge of pipe i (from 0) at the square root s of the head loss.
  double q(int i, double s) const;
  // The pipes' total discharge: it rises with the head loss.
  double total(double s) const;
  // The upper end of the program's bracket: the square root of pipe 1's head
  // loss alone carrying QQ with f = 0.02, rounded to single as it is stored.
  double smax() const;
  // The square root of the head loss at which the pipes carry QQ, bracketed
  // out from smax and refined to 1e-12 of the bracket; none where there is none.
  std::optional<double> root() const;
  // The pressure at B (psi) for head loss hf: the energy balance from A.
  double pb(double hf) const;
};

// The printed head loss HFF, the discharge of pipe 3 (or of the last pipe)
// and PB beside the same problem solved accurately, the bound being the
// final midpoint of II halvings of [0, sqrt(HF1)], single-precision noise in
// the sum and the printed digits; a root above the bracket comes out
// OUTSIDE; and HFF beside Colebrook-White's.
std::vector<Row> parallelpipes(const RunView& run);

// No pipes or a total discharge that is not positive; a length or diameter
// that is not positive, a negative roughness; a density, viscosity or
// gravity that is not positive.
std::vector<std::string> parallelpipes_data(const RunView& record);

}  // namespace accurate
