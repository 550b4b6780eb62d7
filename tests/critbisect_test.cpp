// Critical depth by 14 halvings of [0, 100].
#include <cmath>

#include "accurate/critbisect.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr double kWidth = 100.0 / 16384.0;  // the final bracket: 100 / 2^14

double printed_ycr(const support::Outcome& run) {
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back().rfind("YCR=", 0), 0u);
  return numbers_in(lines.back()).at(0);
}

TEST(Critbisect, PrintedDepthBracketsTheCriticalFlowCondition) {
  double ycr = printed_ycr(support::run(programs::critbisect));
  accurate::TrapezoidalChannel channel{8, 2, 1.2, 9.8};
  // The final bracket [YCR - w/2, YCR + w/2] holds the sign change of FC.
  EXPECT_LT(channel.critical_flow(ycr - kWidth / 2), 0);
  EXPECT_GT(channel.critical_flow(ycr + kWidth / 2), 0);
}

TEST(Critbisect, RectangularChannelMatchesTheClosedForm) {
  // M = 0: yc = (Q^2 / (G B^2))^(1/3).
  support::DataLines data = support::with_item(support::data_of(programs::critbisect), 0, 2, "0");
  support::Outcome run = support::run(programs::critbisect, data);
  EXPECT_EQ(run.status, 0);
  EXPECT_NEAR(printed_ycr(run), std::cbrt(8.0 * 8.0 / (9.8 * 2.0 * 2.0)), kWidth / 2 + 1e-6);
}

TEST(Critbisect, DepthsOutsideTheBracketPinToItsEnds) {
  struct Case {
    const char* data;
    float printed;
  } cases[] = {
      {"1E6,1,0,9.8", 100.0f - 100.0f / 32768.0f},  // critical depth about 4673: only YL moves
      {"1E-6,2,0,9.8", 100.0f / 32768.0f},          // critical depth below 100/2^14: only YU moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::run(programs::critbisect, {c.data});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out).at(3), "YCR=" + console::free_format(c.printed));
  }
}

TEST(Critbisect, TheCheckSetsThePrintedDepthBesideTheAccurateOne) {
  // The accurate depth against the closed form of a rectangle,
  // (Q^2 / (G B^2))^(1/3), and against the critical-flow condition of a
  // trapezoid; outside the reach of 14 halvings of [0, 100] the row is
  // OUTSIDE (above the bracket) or more than 1 % off (a flume, where the
  // last bracket is 13 % of the depth), and the run warns. The data are
  // those the program holds: G = 9.8 is the single kG.
  const double kG = static_cast<float>(9.8);
  struct Case {
    const char* data;
    double accurate;  // an independent value, or 0 for the trapezoid's condition
    bool ok;
    const char* warning;  // the start of the warning, or "" for none
  } cases[] = {
      {" 8.,2.,1.2,9.8", 0, true, ""},
      {" 8.,2.,0,9.8", std::cbrt(64 / (kG * 4)), true, ""},
      {"100000.,2.,0,9.8", std::cbrt(1e10 / (kG * 4)), false,
       "critbisect: warning: critical depth YCR (m) printed 99.99695, accurate 634.2171, outside the method's bound"},
      {".01,.3,0,9.8", std::cbrt(static_cast<double>(.01f) * .01f / (kG * .3f * .3f)), true,
       "critbisect: warning: critical depth YCR (m) printed 4.577637E-02, accurate 0.04839982, 5.4 % off"},
      {"30.,5.,2.,9.81", 0, true, ""},
      // Below the last bracket's width 0.0061 (100/2^14): more than 1 % off.
      {".0001,.3,0,9.8", std::cbrt(static_cast<double>(.0001f) * .0001f / (kG * .3f * .3f)), true,
       "critbisect: warning: critical depth YCR (m) printed 3.051758E-03, accurate 0.002246521, 36 % off: the "
       "critical depth 0.00224652 lies below the last bracket's width 0.0061"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::run(programs::critbisect, {c.data});
    ASSERT_EQ(run.rows.size(), 1u);
    const accurate::Row& row = run.rows[0];
    ASSERT_TRUE(row.accurate.has_value());
    if (c.accurate > 0) {
      EXPECT_NEAR(*row.accurate, c.accurate, 1e-9 * c.accurate);
    } else {
      const accurate::Item& q = run.view.items.at(0);
      const accurate::Item& b = run.view.items.at(1);
      const accurate::Item& m = run.view.items.at(2);
      const accurate::Item& g = run.view.items.at(3);
      accurate::TrapezoidalChannel channel{q.single, b.single, m.single, g.single};
      EXPECT_NEAR(channel.critical_flow(*row.accurate), 0, 1e-9);
    }
    EXPECT_EQ(row.ok(), c.ok);
    std::optional<std::string> warning = app::check_warning(row);
    EXPECT_EQ(warning.has_value(), *c.warning != '\0');
    if (warning) {
      EXPECT_EQ(("critbisect: warning: " + *warning).rfind(c.warning, 0), 0u) << *warning;
    }
  }
}

TEST(Critbisect, DataWithoutAChannelAreWarnedOfBeforeTheRun) {
  struct Case {
    const char* data;
    const char* err;
  } cases[] = {
      {"8,0,0,9.8\n", "critbisect: warning: B = 0 and M = 0: the channel has no width\n"},
      {"8,-2,1,9.8\n", "critbisect: warning: B = -2: a negative bottom width\n"},
      {"8,2,-1,9.8\n", "critbisect: warning: M = -1: a negative side slope narrows the channel upward\n"},
      {"-8,2,1,9.8\n", "critbisect: warning: Q = -8: no discharge downstream\n"},
      {"8,2,1,0\n", "critbisect: warning: G = 0: gravity must be positive\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("critbisect", "--data -", c.data);
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
  }
}

TEST(Critbisect, TheRecordedPassesAreTheBisection) {
  support::Recorded r = support::recorded(programs::critbisect);
  std::vector<const console::RecordedRow*> passes = r.of(programs::critbisect.method.series[0]);
  ASSERT_EQ(passes.size(), 14u);
  accurate::TrapezoidalChannel channel{8, 2, 1.2, 9.8};
  EXPECT_EQ(passes[0]->values[1], 50.0f);  // the first midpoint of [0, 100]
  for (std::size_t k = 0; k < passes.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(passes[k]->values[0], static_cast<float>(k + 1));
    // FY is the critical-flow function at the tested depth, to single rounding.
    EXPECT_NEAR(passes[k]->values[2], channel.critical_flow(passes[k]->values[1]), 1e-5);
    // Each next depth moves by half the step before, up after FY <= 0.
    if (k + 1 < passes.size()) {
      float move = passes[k + 1]->values[1] - passes[k]->values[1];
      EXPECT_NEAR(std::fabs(move), 100 / std::pow(2.0, k + 2), 1e-6);
      EXPECT_EQ(move > 0, passes[k]->values[2] <= 0);
    }
  }
  // The printed depth is the midpoint of the last bracket, which has the
  // last tested depth at one end: half its width, 100/2^15, away.
  double ycr = printed_ycr(support::run(programs::critbisect));
  EXPECT_NEAR(std::fabs(ycr - passes.back()->values[1]), 100 / std::pow(2.0, 15), 1e-6);
}

TEST(Critbisect, ZeroFlowAreaAtATestedDepthIsADivisionByZero) {
  // B + M*Y = 0 at the first tested depth, 50.
  support::Outcome run = support::run(programs::critbisect, {"8,-50,1,9.8"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(lines_of(run.out).size(), 3u);
  EXPECT_EQ(lines_of(run.out).at(2), "Q,B,M,G= 8 -50  1  9.8 ");
  EXPECT_EQ(run.err, "critbisect: Division by zero\n");
}

}  // namespace
