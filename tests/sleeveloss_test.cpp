// Mean power lost by a crank-driven slider in a lubricated sleeve: a 36-step
// trapezoidal rule of viscous force against displacement over half a turn.
#include <cmath>
#include <string>

#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr double kPi = 3.1416;  // the data's pi, used for the angles and the area

struct Sleeve {
  double r, rr, d, l, mu, delta, rpm;
  int n;
};

// The slider's distance from the crank axis, from the triangle of crank and
// rod: the rod's foot lies rr sin(t) off the axis line.
double position(const Sleeve& s, double t) { return std::sqrt(s.r * s.r - std::pow(s.rr * std::sin(t), 2)) - s.rr * std::cos(t); }

// Its velocity at crank speed om: the slope of the position, by a central difference.
double velocity(const Sleeve& s, double om, double t) {
  const double h = 1e-5;
  return om * (position(s, t + h) - position(s, t - h)) / (2 * h);
}

double omega(const Sleeve& s) { return 2 * kPi * s.rpm / 60; }
double shear_per_velocity(const Sleeve& s) { return s.mu / (s.delta * 12) * kPi * s.d * s.l; }

// The trapezoidal rule of force against displacement over the angles
// i pi / n, divided by the time of half a revolution, all in double.
double trapezoid_power(const Sleeve& s) {
  double om = omega(s), cv = shear_per_velocity(s), e = 0;
  for (int i = 1; i <= s.n; ++i) {
    double a = (i - 1) * kPi / s.n, b = i * kPi / s.n;
    e += (cv * velocity(s, om, a) + cv * velocity(s, om, b)) / 2 * (position(s, b) - position(s, a));
  }
  return e / (kPi / om);
}

// The mean power itself: cv times the mean of v^2 over the half revolution,
// by Simpson's rule in the angle with 2000 panels.
double accurate_power(const Sleeve& s) {
  double om = omega(s), cv = shear_per_velocity(s), h = kPi / 4000, sum = 0;
  for (int k = 0; k <= 4000; ++k) sum += (k == 0 || k == 4000 ? 1 : (k % 2 ? 4 : 2)) * std::pow(velocity(s, om, k * h), 2);
  return cv * sum * h / 3 / kPi;
}

double printed_power(const support::Run& run) {
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.back().rfind("POWER=", 0), 0u);
  EXPECT_EQ(lines.back().substr(lines.back().size() - 8), " FT-LB/S");
  return numbers_in(lines.back()).at(0);
}

TEST(Sleeveloss, BuiltInPowerIsPositiveAndJustBelowTheExactMean) {
  const Sleeve s{2, .5, .8, 8, 1e-4, .001, 1200, 36};
  double power = printed_power(support::run(programs::sleeveloss));
  double accurate = accurate_power(s);
  EXPECT_NEAR(accurate, 336.07099, 1e-4);  // the figure of an independent computation
  EXPECT_GT(power, 0);
  // For harmonic motion this rule gives sin(h)/h of the exact energy, a
  // deficit of h^2/6 (0.13% at h = pi/36); the rod adds little to it.
  double h = kPi / 36;
  EXPECT_LT(power, accurate);
  EXPECT_GT(power, accurate * (1 - h * h / 3));
}

TEST(Sleeveloss, PowerMatchesTheSameRuleInDouble) {
  struct Case {
    const char* data;
    Sleeve sleeve;
  } cases[] = {
      {" 2., .5, .8, 8., 1E-4, .001, 1200., 36, 3.1416", {2, .5, .8, 8, 1e-4, .001, 1200, 36}},
      {" 20., .1, .8, 8., 1E-4, .001, 1200., 36, 3.1416", {20, .1, .8, 8, 1e-4, .001, 1200, 36}},  // nearly harmonic
      {" 1., .9, 1., 4., 2E-4, .002, 600., 12, 3.1416", {1, .9, 1, 4, 2e-4, .002, 600, 12}},     // short rod, few steps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Run run = support::run(programs::sleeveloss, {c.data});
    EXPECT_EQ(run.status, 0);
    // Positions near R are stored in single precision: their differences
    // carry about 1e-7 R each, relative to steps of rr pi/n.
    double expected = trapezoid_power(c.sleeve);
    EXPECT_NEAR(printed_power(run), expected, expected * 2e-6 * c.sleeve.r / c.sleeve.rr * c.sleeve.n / 36);
  }
}

TEST(Sleeveloss, EchoShowsTheStepCountAsAWholeNumber) {
  std::vector<std::string> lines = lines_of(support::run(programs::sleeveloss).out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "MU,DELTA,RPM,N,PI= .0001  .001  1200  36  3.1416 ");
}

TEST(Sleeveloss, FaultsStopAfterTheEcho) {
  struct Case {
    const char* data;
    const char* err;
  } cases[] = {
      {" 2., .5, .8, 8., 1E-4, 0, 1200., 36, 3.1416", "sleeveloss: Division by zero\n"},     // no film
      {" 2., .5, .8, 8., 1E-4, .001, 0, 36, 3.1416", "sleeveloss: Division by zero\n"},      // crank at rest
      {" 2., .5, .8, 8., 1E-4, .001, 1200., 0, 3.1416", "sleeveloss: Division by zero\n"},   // no steps
      {" 2., .5, .8, 8., 1E-4, .001, 1200., 37, 3.1416",                                    // past the tables
       "sleeveloss: Subscript out of range (subscript 37)\n"},
      {" .5, 2., .8, 8., 1E-4, .001, 1200., 36, 3.1416",                                    // crank longer than the rod
       "sleeveloss: Illegal function call (square root of a negative number)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Run run = support::run(programs::sleeveloss, {c.data});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "EXAMPLE 1.4-2 ENERGY LOS5 IN SLEEVE");
    EXPECT_EQ(lines[3].rfind("MU,DELTA,RPM,N,PI=", 0), 0u);
  }
}

}  // namespace
