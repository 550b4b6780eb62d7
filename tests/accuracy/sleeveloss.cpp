// sleeveloss: the mean viscous power of the slider over the crank angles the
// program samples, CV v^2 integrated in time by adaptive quadrature, beside
// the same 36-step trapezoid of force against displacement run in double.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// The built-in sleeve: rod, crank radius, slider diameter and length,
// viscosity, film thickness, crank speed, angle steps, and the data's pi.
constexpr double kR = 2, kRR = .5, kD = .8, kL = 8, kMU = 1e-4, kDELTA = .001, kRPM = 1200;
constexpr int kN = 36;
constexpr double kDataPi = 3.1416;

struct Sleeve {
  double om;  // crank speed, rad/s
  double cv;  // viscous force per unit sliding velocity

  explicit Sleeve(double pi) : om(2 * pi * kRPM / 60), cv(kMU / (kDELTA * 12) * pi * kD * kL) {}

  // Slider distance from the crank axis: the rod's foot lies RR sin(t) off
  // the axis line, so the rod spans sqrt(R^2 - (RR sin t)^2) along it.
  double position(double t) const { return std::sqrt(kR * kR - std::pow(kRR * std::sin(t), 2)) - kRR * std::cos(t); }

  // Its velocity, d position/dt at crank speed om.
  double velocity(double t) const {
    double s = std::sin(t), c = std::cos(t);
    return om * kRR * s * (1 - kRR * c / std::sqrt(kR * kR - kRR * kRR * s * s));
  }

  // The mean power over the crank angles 0..end: the energy CV v^2 dt, with
  // dt = dphi/om, over the time end/om.
  double mean_power(double end) const {
    double energy = integrate([&](double t) { return cv * std::pow(velocity(t), 2) / om; }, 0, end, 1e-13);
    return energy / (end / om);
  }

  // The program's rule in double: force against displacement by the
  // trapezoidal rule at the angles i end/N, over the time end/om.
  double trapezoid_power(double end) const {
    double energy = 0;
    for (int i = 1; i <= kN; ++i) {
      double a = (i - 1) * end / kN, b = i * end / kN;
      energy += (cv * velocity(b) + cv * velocity(a)) * (position(b) - position(a)) * 0.5;
    }
    return energy / (end / om);
  }
};

std::vector<Row> rows() {
  support::Run run = support::run(programs::sleeveloss);
  double printed = support::numbers_in(support::lines_of(run.out).at(5)).at(0);

  // The program's world: pi is 3.1416 for the crank speed, the sliding area
  // and the time, and its angles run from 0 to 3.1416.
  const Sleeve sleeve(kDataPi);
  double accurate = sleeve.mean_power(kDataPi);
  double bias = sleeve.trapezoid_power(kDataPi) - accurate;
  // The same sleeve with the true pi throughout, for the reader.
  const Sleeve true_sleeve(std::numbers::pi);
  double with_true_pi = true_sleeve.mean_power(std::numbers::pi);

  char reason[256];
  std::snprintf(reason, sizeof reason,
                "36-step trapezoid of force against displacement: %.2f%% low, about h^2/6 for h = pi/36; "
                "with the true pi for 3.1416 the mean power is %.5f",
                -100 * bias / accurate, with_true_pi);
  Row row;
  row.program = "sleeveloss";
  row.quantity = "mean power POWER, ft-lb/s";
  row.printed = printed;
  row.accurate = accurate;
  row.tolerance = std::fabs(bias) + (kN + 20) * single_ulp(accurate) + half_unit_free(printed);
  row.reason = reason;
  row.why =
      "the 36-step trapezoid's bias (same rule in double less the quadrature); 36 single roundings of the "
      "running sum E and about 20 more through the stored data, OM, CV, T, VP, FA, the position "
      "differences and POWER; half a unit of the 7th printed digit";
  return {row};
}

}  // namespace

ACCURACY_ROWS(sleeveloss, rows);

}  // namespace accuracy
