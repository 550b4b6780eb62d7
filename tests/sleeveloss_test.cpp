// Mean power lost by a crank-driven slider in a lubricated sleeve: a 36-step
// trapezoidal rule of viscous force against displacement over half a turn.
#include <cmath>
#include <string>

#include "tests/models/sleeveloss.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

double printed_power(const support::Run& run) {
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.back().rfind("POWER=", 0), 0u);
  EXPECT_EQ(lines.back().substr(lines.back().size() - 8), " FT-LB/S");
  return numbers_in(lines.back()).at(0);
}

TEST(Sleeveloss, BuiltInPowerIsPositiveAndJustBelowTheExactMean) {
  const models::Sleeveloss s = models::Sleeveloss::from(support::data_of(programs::sleeveloss));
  double power = printed_power(support::run(programs::sleeveloss));
  double accurate = s.mean_power(s.PI);  // with the data's pi throughout
  EXPECT_NEAR(accurate, 336.07099, 1e-4);  // the figure of an independent computation
  EXPECT_GT(power, 0);
  // For harmonic motion this rule gives sin(h)/h of the exact energy, a
  // deficit of h^2/6 (0.13% at h = pi/36); the rod adds little to it.
  double h = s.PI / s.N;
  EXPECT_LT(power, accurate);
  EXPECT_GT(power, accurate * (1 - h * h / 3));
}

TEST(Sleeveloss, PowerMatchesTheSameRuleInDouble) {
  const support::DataLines built_in = support::data_of(programs::sleeveloss);
  struct Case {
    const char* what;
    support::DataLines data;
  } cases[] = {
      {"the built-in sleeve", built_in},
      {"nearly harmonic", support::with_item(support::with_item(built_in, 0, 0, " 20."), 0, 1, " .1")},
      {"short rod, few steps", {" 1., .9, 1., 4., 2E-4, .002, 600., 12, 3.1416"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::Run run = support::run(programs::sleeveloss, c.data);
    EXPECT_EQ(run.status, 0);
    // Positions near R are stored in single precision: their differences
    // carry about 1e-7 R each, relative to steps of RR pi/N.
    const models::Sleeveloss s = models::Sleeveloss::from(c.data);
    double expected = s.trapezoid_power(s.PI);
    EXPECT_NEAR(printed_power(run), expected, expected * 2e-6 * s.R / s.RR * s.N / 36);
  }
}

TEST(Sleeveloss, EchoShowsTheStepCountAsAWholeNumber) {
  std::vector<std::string> lines = lines_of(support::run(programs::sleeveloss).out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "MU,DELTA,RPM,N,PI= .0001  .001  1200  36  3.1416 ");
}

TEST(Sleeveloss, FaultsStopAfterTheEcho) {
  const support::DataLines data = support::data_of(programs::sleeveloss);
  struct Case {
    const char* what;
    support::DataLines data;
    const char* err;
  } cases[] = {
      {"no film", support::with_item(data, 0, 5, " 0"), "sleeveloss: Division by zero\n"},
      {"crank at rest", support::with_item(data, 0, 6, " 0"), "sleeveloss: Division by zero\n"},
      {"no steps", support::with_item(data, 0, 7, " 0"), "sleeveloss: Division by zero\n"},
      {"past the tables", support::with_item(data, 0, 7, " 37"), "sleeveloss: Subscript out of range (subscript 37)\n"},
      {"crank longer than the rod", support::with_item(support::with_item(data, 0, 0, " .5"), 0, 1, " 2."),
       "sleeveloss: Illegal function call (square root of a negative number)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::Run run = support::run(programs::sleeveloss, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "EXAMPLE 1.4-2 ENERGY LOS5 IN SLEEVE");
    EXPECT_EQ(lines[3].rfind("MU,DELTA,RPM,N,PI=", 0), 0u);
  }
}

}  // namespace
