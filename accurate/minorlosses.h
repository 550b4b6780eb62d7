// minorlosses: one pipe whose total head loss is shared between friction and
// minor losses; the discharge, friction factor and Reynolds number of its
// fixed point, with the explicit relations and with Colebrook-White.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accurate/accurate.h"
#include "accurate/pipe_flow.h"

namespace accurate {

// The pipe in double, with the data as the program holds them (each the
// single nearest its decimal).
struct MinorLosses {
  pipe_flow::Pipe pipe{};                       // length L, diameter D, roughness EPS
  double NU = 0, HF = 0, K = 0, G = 0, PI = 0;  // viscosity, total head loss, minor-loss sum, gravity, the data's pi
  double F = 0;                                 // the starting friction factor
  bool colebrook = false;                       // Colebrook-White in place of the explicit relations
  double f_scale = 1, q_scale = 1;              // the friction factor and the discharge times these

  // The data items of a run, as the program stored them.
  static MinorLosses from(const RunView& run);

  // The friction part of the loss for friction factor f: HF = (f L/D + K)
  // V^2/(2 g) gives h = HF/(1 + K D/(f L)).
  double friction_loss(double f) const;
  // Discharge for friction factor f: the discharge at its friction loss.
  double q(double f) const;
  // Reynolds number of discharge q, with PI as the data give it.
  double re(double q) const;
  // The friction factor that discharge q(f) gives: one pass of the substitution.
  double pass(double f) const;
  // The fixed point f = pass(f), bracketed out from the first pass and
  // refined to 1e-12 of the bracket; none where there is none.
  std::optional<double> factor() const;
  // The factors of `count` passes from F, F itself first.
  std::vector<double> passes(int count) const;
};

// The fourth pass's discharge Q, friction factor F and Reynolds number R
// beside the fixed point of the same relations, the bound being the four
// passes' own bias run in double, single roundoff and the printed digits;
// and Q beside the Colebrook-White discharge.
std::vector<Row> minorlosses(const RunView& run);

// A diameter, length, head loss, viscosity, gravity or pi that is not
// positive, a negative roughness or minor-loss sum, or a starting friction
// factor that is not positive.
std::vector<std::string> minorlosses_data(const RunView& record);

}  // namespace accurate
