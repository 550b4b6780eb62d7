// A crank-driven slider in a lubricated sleeve, in double: the slider's
// position and velocity from the crank angle, and the mean power lost to
// viscous shear CV v^2 over half a revolution, accurately and by the
// program's trapezoidal rule of force against displacement. The number pi
// is a parameter: the data's (3.1416) or the true one.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Sleeveloss {
  double R, RR, D, L;    // connecting rod, crank radius, slider diameter and length
  double MU, DELTA, RPM;  // lubricant viscosity, film thickness, crank speed
  int N;                 // angle steps over half a revolution
  double PI;             // pi as the data give it

  // The data items in the order the program reads them, as decimals.
  static Sleeveloss from(const std::vector<std::string>& lines) {
    Items items(lines);
    Sleeveloss s{items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal(),
                 items.decimal(), items.decimal(), 0, 0};
    s.N = static_cast<int>(items.decimal());
    s.PI = items.decimal();
    return s;
  }

  // Crank speed (rad/s) and viscous force per unit sliding velocity, with `pi`.
  double omega(double pi) const { return 2 * pi * RPM / 60; }
  double shear(double pi) const { return MU / (DELTA * 12) * pi * D * L; }

  // Slider distance from the crank axis: the rod's foot lies RR sin(t) off
  // the axis line, so the rod spans sqrt(R^2 - (RR sin t)^2) along it.
  double position(double t) const { return std::sqrt(R * R - std::pow(RR * std::sin(t), 2)) - RR * std::cos(t); }
  // Its velocity, d position/dt at crank speed om.
  double velocity(double t, double om) const {
    double s = std::sin(t), c = std::cos(t);
    return om * RR * s * (1 - RR * c / std::sqrt(R * R - RR * RR * s * s));
  }

  // The mean power over the crank angles 0..pi: the energy CV v^2 dt, with
  // dt = dphi/om, over the time pi/om; by adaptive quadrature.
  double mean_power(double pi) const {
    double om = omega(pi), cv = shear(pi);
    double energy = integrate([&](double t) { return cv * std::pow(velocity(t, om), 2) / om; }, 0, pi, 1e-13);
    return energy / (pi / om);
  }

  // The program's rule: force against displacement by the trapezoidal rule
  // at the angles i pi/N, over the time pi/om.
  double trapezoid_power(double pi) const {
    double om = omega(pi), cv = shear(pi), energy = 0;
    for (int i = 1; i <= N; ++i) {
      double a = (i - 1) * pi / N, b = i * pi / N;
      energy += (cv * velocity(b, om) + cv * velocity(a, om)) * (position(b) - position(a)) * 0.5;
    }
    return energy / (pi / om);
  }
};

}  // namespace models
