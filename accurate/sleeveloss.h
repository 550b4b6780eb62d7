// sleeveloss: the mean power lost to viscous shear by a crank-driven slider
// in a lubricated sleeve.
#pragma once

#include <vector>

#include "accurate/accurate.h"

namespace accurate {

// The sleeve of one run, the data items as the program holds them (singles). The number pi is a
// parameter of the power: the data's or the true one.
struct Sleeve {
  double R, RR, D, L;     // connecting rod, crank radius, slider diameter and length
  double MU, DELTA, RPM;  // lubricant viscosity, film thickness, crank speed
  int N;                  // angle steps over half a revolution
  double PI;              // pi as the data give it

  static Sleeve of(const RunView& run);

  // Crank speed (rad/s) and viscous force per unit sliding velocity, with `pi`.
  double omega(double pi) const { return 2 * pi * RPM / 60; }
  double shear(double pi) const { return MU / (DELTA * 12) * pi * D * L; }
  // The rod's span along the axis line, sqrt(R^2 - (RR sin t)^2), and the
  // slider distance from the crank axis: the rod's foot lies RR sin(t) off
  // the axis line, so the rod spans sqrt(R^2 - (RR sin t)^2) along it.
  double span(double t) const;
  double position(double t) const;
  // Its velocity, d position/dt at crank speed om.
  double velocity(double t, double om) const;
  // The mean power over the crank angles 0..pi: the energy CV v^2 dt, with
  // dt = dphi/om, over the time pi/om; by adaptive quadrature over the
  // stretches between the angles where v is not smooth (kinks).
  double mean_power(double pi) const;
  // The angles in (0, pi) where the velocity is not smooth: a quarter turn
  // for a crank as long as its rod, where the rod's span reaches 0.
  std::vector<double> kinks(double pi) const;
  // The program's rule: force against displacement by the trapezoidal rule
  // at the angles i pi/N, over the time pi/om.
  double trapezoid_power(double pi) const;
};

// The mean power of the motion the program samples (the data's pi
// throughout), beside the printed POWER; the bound is the same N-step
// trapezoid's bias run in double, single roundings, the printed digits.
std::vector<Row> sleeveloss(const RunView& run);

// A rod, crank radius, slider size, viscosity or film that is not positive,
// a crank longer than its rod, no angle steps, or a PI that is not pi.
std::vector<std::string> sleeveloss_data(const RunView& record);

}  // namespace accurate
