// slotoutflow: a slot along a conduit lets the conduit's flow out. Per foot
// of slot the outflow is CD B sqrt(2 G h), so the velocity falls as
// dv/dx = -(CD B/AR) sqrt(2 G h), and the energy H + V^2/(2 G) stays fixed,
// so the head rises as dh/dx = -(v/G) dv/dx. The slot ends where v is gone.
#pragma once

#include <cmath>

#include "accurate/accurate.h"

namespace accurate {

struct Slot {
  double VO, HO, AR, CD, B, DX, G;  // velocity, head, conduit area, discharge coefficient, slot width, step, gravity

  static Slot of(const RunView& run);

  double k() const { return CD * B / AR; }
  double energy() const { return HO + VO * VO / (2 * G); }  // E0
  double w() const { return std::sqrt(2 * G * energy()); }  // the velocity that holds the whole energy
  // Outflow per foot of slot at head h.
  double outflow(double h) const { return CD * B * std::sqrt(2 * G * h); }
  Rates rates() const;  // {v, h} along x

  // With the energy fixed, dv/dx = -k sqrt(W^2 - v^2): v = W sin(asin(VO/W)
  // - k x), gone at x = asin(VO/W)/k.
  double closed_velocity(double x) const;
  double closed_length() const;

  // RK4 in steps of h: the length at which v first reaches 0 (the root of a
  // partial step within the step that crosses), and {v, h} at x (the last
  // step ending on x); none if v does not reach 0 within `max_steps` or the
  // march leaves the numbers.
  std::optional<double> rk4_length(double h, long max_steps = 2'000'000) const;
  // {v, h} at x, by RK4 in equal steps of at most h that end exactly at x;
  // NaN for a march of more than `max_steps`.
  State rk4_state(double x, double h, long max_steps = 4'000'000) const;

  // The program's method in double: Heun in steps of DX until v is not
  // positive, the last step taken as linear to v = 0; none past `max_steps`.
  struct March {
    double length = 0;  // X - DX + XF
    long steps = 0;
  };
  std::optional<March> heun_march(long max_steps = 40'000) const;
  // The velocity after `steps` Heun steps of DX.
  double heun_velocity(long steps) const;
};

// The slot length by RK4 at a step halved until two lengths agree to well
// below the printed digits, beside the printed length; the velocity at the
// row of the last step (when that row is printed) beside the printed V. The
// bound is Heun's bias at DX run in double, single roundoff and the printed
// digits. A step that turns the velocity's phase k DX by more than 0.5 rad
// leaves Heun's bias without meaning, and the rows say so. A negative
// velocity, and a width, coefficient, area, step, head or gravity that is
// not positive, have no slot.
std::vector<Row> slotoutflow(const RunView& run);

// A velocity, head, area, discharge coefficient, width, step or gravity
// that is not positive.
std::vector<std::string> slotoutflow_data(const RunView& record);

}  // namespace accurate
