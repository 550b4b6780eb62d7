// Mean power lost by a crank-driven slider in a lubricated sleeve: a 36-step
// trapezoidal rule of viscous force against displacement over half a turn.
#include <cmath>
#include <numbers>
#include <filesystem>
#include <sstream>
#include <string>

#include "accurate/sleeveloss.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

accurate::Sleeve sleeve_of(const support::DataLines& data) {
  support::Items items(data);
  return {items.single(), items.single(), items.single(), items.single(),           items.single(),
          items.single(), items.single(), static_cast<int>(items.single()), items.single()};
}

// A run's report and the rows it recorded, on the given data lines.
struct Recorded {
  std::string out;
  std::vector<console::RecordedRow> stroke, energy;
};
Recorded recorded(const support::DataLines& data) {
  support::Recorded run = support::recorded(programs::sleeveloss, data);
  EXPECT_EQ(run.status, 0) << run.err;
  Recorded result{run.out, {}, {}};
  for (const console::RecordedRow& row : run.rows)
    (row.series == &programs::sleeveloss.method.series[0] ? result.stroke : result.energy).push_back(row);
  return result;
}

double printed_power(const support::Outcome& run) {
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.back().rfind("POWER=", 0), 0u);
  EXPECT_EQ(lines.back().substr(lines.back().size() - 8), " FT-LB/S");
  return numbers_in(lines.back()).at(0);
}

TEST(Sleeveloss, BuiltInPowerIsPositiveAndJustBelowTheExactMean) {
  const accurate::Sleeve s = sleeve_of(support::data_of(programs::sleeveloss));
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
    support::Outcome run = support::run(programs::sleeveloss, c.data);
    EXPECT_EQ(run.status, 0);
    // Positions near R are stored in single precision: their differences
    // carry about 1e-7 R each, relative to steps of RR pi/N.
    const accurate::Sleeve s = sleeve_of(c.data);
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
    support::Outcome run = support::run(programs::sleeveloss, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "EXAMPLE 1.4-2 ENERGY LOS5 IN SLEEVE");
    EXPECT_EQ(lines[3].rfind("MU,DELTA,RPM,N,PI=", 0), 0u);
  }
}

TEST(Sleeveloss, CheckOnTheBuiltInDataIsOkAndSilent) {
  EXPECT_TRUE(support::checks_ok_at("sleeveloss", {"336.070949"}));  // the figure of the accuracy table
}

TEST(Sleeveloss, CheckAgreesWithIndependentPowers) {
  // A long rod makes the slider nearly harmonic: v = om RR sin t (1 - e cos t)
  // to first order in e = RR/R, so the mean of v^2 over half a turn is
  // (om RR)^2 (1/2 + e^2/8), off by terms in e^4.
  auto harmonic = [](const accurate::Sleeve& s) {
    double om = s.omega(s.PI), e = s.RR / s.R;
    // The half turn is the data's PI long, the motion pi-periodic and
    // still at pi: the mean over PI is the mean over pi times pi / PI.
    return s.shear(s.PI) * om * om * s.RR * s.RR * (0.5 + e * e / 8) * std::numbers::pi / s.PI;
  };
  // Simpson's rule on 20000 intervals of CV v^2 / om in the crank angle.
  auto simpson = [](const accurate::Sleeve& s) {
    double om = s.omega(s.PI), cv = s.shear(s.PI);
    auto f = [&](double t) { return cv * std::pow(s.velocity(t, om), 2) / om; };
    return accurate::simpson(f, 0, s.PI, 20000) / (s.PI / om);
  };
  struct Case {
    const char* data;
    double (*independent)(const accurate::Sleeve&);
    double relative;  // how close the two must be
    const char* err;  // the start of the warning the run gives, if any
    const char* verdict = "ok";
  } cases[] = {
      {" 20., .1, .8, 8., 1E-4, .001, 1200., 36, 3.14159265", +harmonic, 1e-8, ""},
      // 12 steps: within the rule's bound, but 2.3 % low: COARSE, and warned.
      {" 1., .9, 1., 4., 2E-4, .002, 600., 12, 3.1416", +simpson, 1e-8,
       "sleeveloss: warning: mean power POWER (ft-lb/s) printed 227.9652, accurate 233.2138, 2.3 % off: 12-step",
       "COARSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("sleeveloss", "--data - --check", std::string(c.data) + "\n");
    EXPECT_EQ(run.status, 0);
    if (*c.err == 0) EXPECT_EQ(run.err, "");
    else EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    std::vector<support::CheckLine> rows = support::check_lines(run.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].verdict, c.verdict) << rows[0].line;
    double expected = c.independent(sleeve_of({c.data}));
    EXPECT_NEAR(std::stod(rows[0].accurate), expected, c.relative * expected);
  }
}

TEST(Sleeveloss, ACrankAsLongAsItsRodIsIntegratedAcrossItsKink) {
  // RR = R: the slider stands still for the first quarter turn and moves at
  // v = 2 om R sin t after it, a kink the quadrature must not step over.
  // The closed form CV 4 om^2 R^2 (integral of sin^2 from pi/2 to PI) / PI,
  // by mpmath at 30 digits with the data as the program holds them; with
  // the true pi for PI throughout it is 2645.8687908 (closed form, the same
  // way).
  support::Outcome run = support::run(programs::sleeveloss, {" 1., 1., .8, 8., 1E-4, .001, 1200., 36, 3.1416"});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.rows.size(), 1u);
  const accurate::Row& power = run.rows[0];
  ASSERT_TRUE(power.accurate.has_value()) << power.reason;
  EXPECT_NEAR(*power.accurate, 2645.8809854261117, 1e-8 * 2645.88);
  EXPECT_EQ(power.status, accurate::Status::Ok) << power.reason;
  EXPECT_NE(power.reason.find("the mean power is 2645.868"), std::string::npos) << power.reason;
}

TEST(Sleeveloss, ReasonGivesTheRulesErrorAtAnyStepCount) {
  // A rod 2000 cranks long: the slider is harmonic to 1e-6, and the rule of
  // force against displacement finds sin(h)/h of its energy, h = pi/N
  // (none for N = 1, whose ends are both dead centres).
  struct Case {
    int n;
    const char* says;
  } cases[] = {
      {1, "where the slider stands still: it misses the energy, 100.00% low"},
      {2, "36.34% low, an error of order h^2 for h = pi/2 (a harmonic slider's is 1 - sin(h)/h = 36.34%)"},
      {6, "4.51% low, an error of order h^2 for h = pi/6 (a harmonic slider's is 1 - sin(h)/h = 4.51%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string data = "1000.,.5,.8,8.,1E-4,.001,1200.," + std::to_string(c.n) + ",3.14159265";
    support::Outcome run = support::run(programs::sleeveloss, {data});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 1u);
    const accurate::Row& row = run.rows[0];
    double h = std::numbers::pi / c.n;
    EXPECT_NEAR(row.printed_value / *row.accurate, std::sin(h) / h, 1e-5);
    EXPECT_NE(row.reason.find(c.says), std::string::npos) << row.reason;
  }
}

TEST(Sleeveloss, NoAngleStepIsWarnedBeforeAndAfterTheRun) {
  support::Outcome run =
      support::execute("sleeveloss", "--data - --check", "2., .5, .8, 8., 1E-4, .001, 1200., -1, 3.1416\n");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> err = lines_of(run.err);
  ASSERT_EQ(err.size(), 2u);
  EXPECT_EQ(err[0], "sleeveloss: warning: N = -1: no angle steps over the half revolution");
  EXPECT_EQ(err[1].rfind("sleeveloss: warning: mean power POWER (ft-lb/s) printed 0, accurate 336.07", 0), 0u) << err[1];
  std::vector<support::CheckLine> rows = support::check_lines(run.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].ok);
}

TEST(Sleeveloss, DataThatMeanNoSleeveAreWarnedBeforeTheRun) {
  struct Case {
    const char* data;
    const char* warning;
  } cases[] = {
      {"-2., .5, .8, 8., 1E-4, .001, 1200., 36, 3.1416", "R = -2: the connecting rod has no length"},
      {"2., 0, .8, 8., 1E-4, .001, 1200., 36, 3.1416", "RR = 0: the crank has no radius"},
      {"2., .5, 0, 8., 1E-4, .001, 1200., 36, 3.1416", "D = 0: the slider has no diameter"},
      {"2., .5, .8, -8., 1E-4, .001, 1200., 36, 3.1416", "L = -8: the slider has no length"},
      {"2., .5, .8, 8., 0, .001, 1200., 36, 3.1416", "MU = 0: the lubricant has no viscosity"},
      {"2., .5, .8, 8., 1E-4, -.001, 1200., 36, 3.1416", "DELTA = -0.001: the film has no thickness"},
      {".5, 2., .8, 8., 1E-4, .001, 1200., 36, 3.1416", "RR = 2: the crank is longer than the rod R = 0.5"},
      {"2., .5, .8, 8., 1E-4, .001, 1200., 36, 3", "PI = 3: far from pi, yet it sets the crank speed and the angles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("sleeveloss", "--data -", std::string(c.data) + "\n");
    EXPECT_EQ(lines_of(run.err).at(0), std::string("sleeveloss: warning: ") + c.warning);
  }
}

TEST(Sleeveloss, RecordedStrokeSumsToTheLastEnergyAndThePrintedPower) {
  const support::DataLines cases[] = {
      support::data_of(programs::sleeveloss),
      {" 1., .9, 1., 4., 2E-4, .002, 600., 12, 3.1416"},
  };
  for (const support::DataLines& data : cases) {
    SCOPED_TRACE(data[0]);
    const accurate::Sleeve s = sleeve_of(data);
    Recorded run = recorded(data);
    ASSERT_EQ(run.stroke.size(), static_cast<std::size_t>(s.N) + 1);
    ASSERT_EQ(run.energy.size(), static_cast<std::size_t>(s.N));
    // From the inner dead centre, at rest, to the outer one, where the crank
    // angle 3.1416 lies just past pi and the slider has all but stopped.
    const std::vector<float>& first = run.stroke.front().values;  // I, PHI, XP, VP, FA
    const std::vector<float>& last = run.stroke.back().values;
    EXPECT_NEAR(first[2], s.R - s.RR, 1e-6 * s.R);
    EXPECT_EQ(first[4], 0);
    EXPECT_NEAR(last[2], s.R + s.RR, 1e-6 * s.R);
    EXPECT_NEAR(last[4], 0, 1e-4 * run.stroke[s.N / 2].values[4]);
    // The same trapezoids in the same single stores, then E over half the
    // time of a revolution, printed in free format.
    console::Real E = 0;
    for (std::size_t i = 1; i < run.stroke.size(); ++i) {
      const std::vector<float>& a = run.stroke[i - 1].values;
      const std::vector<float>& b = run.stroke[i].values;
      E = (console::Real(b[4]) + console::Real(a[4])) * (console::Real(b[2]) - console::Real(a[2])) * 0.5 + E;
      EXPECT_EQ(E.single(), run.energy[i - 1].values[1]);
    }
    const console::Real PI = s.PI, RPM = s.RPM;
    const console::Real OM = 2 * PI * RPM / 60;
    const console::Real T = 2 * PI / OM;
    const console::Real POWER = E / (T * 0.5);
    EXPECT_EQ(lines_of(run.out).back(), "POWER=" + console::free_format(POWER.single()) + " FT-LB/S");
  }
}

TEST(Sleeveloss, APictureIsDrawnAlsoWithoutForce) {
  struct Case {
    const char* what;
    const char* data;
  } cases[] = {
      {"no step taken (N negative)", " 2., .5, .8, 8., 1E-4, .001, 1200., -1, 3.1416\n"},
      {"no viscosity", " 2., .5, .8, 8., 0, .001, 1200., 36, 3.1416\n"},
  };
  std::filesystem::create_directories(SUITE_TEST_TMP);
  const std::string picture = std::string(SUITE_TEST_TMP) + "/sleeveloss-picture.svg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome run = support::execute("sleeveloss", "--data - --plot '" + picture + "'", c.data);
    EXPECT_EQ(run.status, 0);
    // Such data are warned of, and the picture is drawn all the same.
    for (const std::string& line : lines_of(run.err)) EXPECT_NE(line.find(": warning: "), std::string::npos) << line;
  }
}

}  // namespace
