// Depth behind a surge by secant steps with a difference-quotient derivative.
#include <cmath>
#include <sstream>

#include "accurate/regulafalsi.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// A surge in double from data lines: the continuity-and-momentum condition itself.
accurate::Surge surge_of(const support::DataLines& data) {
  support::Items items(data);
  accurate::Surge surge;
  for (double* datum : {&surge.V1, &surge.Y1, &surge.Q2, &surge.G, &surge.Y, &surge.DYY}) *datum = items.single();
  return surge;
}

accurate::Surge built_in_surge() { return surge_of(support::data_of(programs::regulafalsi)); }

// A run with its series recorded, and its report.
support::Recorded recorded(const std::vector<std::string>& data) { return support::recorded(programs::regulafalsi, data); }

// The estimate lines of a report: between the echo line and the blank line
// before the result.
std::vector<double> estimates(const std::vector<std::string>& lines) {
  std::vector<double> ys;
  for (std::size_t i = 3; i + 2 < lines.size(); ++i) ys.push_back(numbers_in(lines[i]).at(0));
  return ys;
}

TEST(Regulafalsi, LastEstimateMakesTheSurgeFunctionNearlyZero) {
  support::Outcome run = support::run(programs::regulafalsi);
  std::vector<std::string> lines = lines_of(run.out);
  std::vector<double> ys = estimates(lines);
  ASSERT_GE(ys.size(), 2u);
  const accurate::Surge surge = built_in_surge();
  const double tol = surge.DYY / 2;
  double y = ys.back();
  // The run stopped on a change below TOL; a secant step that small leaves
  // the root within TOL, so the function changes sign across [y - TOL, y + TOL].
  EXPECT_LT(std::abs(y - ys[ys.size() - 2]), tol);
  EXPECT_LT(surge.surge(y - tol) * surge.surge(y + tol), 0);
  // The result line shows the same depth to three decimals.
  EXPECT_EQ(lines.back(), "Y2=      2.752   ");
  EXPECT_NEAR(numbers_in(lines.back()).at(1), y, 0.0005);
}

TEST(Regulafalsi, RecordedEstimatesAreThePrintedOnesAndLieOnTheSurgeFunction) {
  struct Case {
    const char* y;
    std::size_t steps;
  } cases[] = {{"29.", 9}, {"1000.", 15}, {"4.", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    support::DataLines data = support::with_item(support::data_of(programs::regulafalsi), 0, 4, c.y);
    support::Recorded run = recorded(data);
    std::vector<std::string> lines = lines_of(run.out);
    const console::Series& steps = programs::regulafalsi.method.series[0];
    const console::Series& start = programs::regulafalsi.method.series[1];
    ASSERT_EQ(run.rows.size(), c.steps + 2);
    // The two starting points come first: Y, then Y - DYY.
    const accurate::Surge surge = surge_of(data);
    ASSERT_EQ(run.rows[0].series, &start);
    ASSERT_EQ(run.rows[1].series, &start);
    EXPECT_EQ(run.rows[0].values[0], static_cast<float>(surge.Y));
    EXPECT_EQ(run.rows[1].values[0], static_cast<float>(static_cast<float>(surge.Y) - static_cast<float>(surge.DYY)));
    for (std::size_t i = 2; i < run.rows.size(); ++i) {
      const console::RecordedRow& row = run.rows[i];
      SCOPED_TRACE(lines.at(i + 1));
      ASSERT_EQ(row.series, &steps);
      EXPECT_EQ(row.values[0], static_cast<float>(i - 1));
      EXPECT_EQ(lines.at(i + 1), console::free_format(row.values[1]));
      // FY is the surge function at the estimate, up to single rounding.
      double f = surge.surge(row.values[1], static_cast<float>(surge.G));
      EXPECT_NEAR(row.values[2], f, 1e-5 * (1 + std::abs(f)) + 4 * std::abs(row.values[1]) * 1e-6);
    }
    const console::NumericTemplate result = console::parse_template("    ###.###   ");
    EXPECT_EQ(lines.back(), "Y2=" + console::format_with(result, run.rows.back().values[1]));
  }
}

TEST(Regulafalsi, NoUsableFirstQuotientPrintsTheStartingEstimate) {
  struct Case {
    const char* dyy;
    const char* echo;
  } cases[] = {
      // 29 - 1E-7 rounds back to 29: DY = 0 is below TOL.
      {"1E-7", "V1,Y1,Q2,G,Y,DYY= 3  2  4  9.806  29  .0000001 "},
      // TOL = 0 lets the size test pass, but DF = 0 stops before the division.
      {"0", "V1,Y1,Q2,G,Y,DYY= 3  2  4  9.806  29  0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dyy);
    support::Outcome run =
        support::run(programs::regulafalsi, support::with_item(support::data_of(programs::regulafalsi), 0, 5, c.dyy));
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> expected = {"REG-FAL EXAMPLE OF ARTIFICIAL DERIVATIVE METHOD OF NEWTON-RAPHSON", "", c.echo,
                                         "", "Y2=     29.000   "};
    EXPECT_EQ(lines_of(run.out), expected);
  }
}

TEST(Regulafalsi, StopsAfterFifteenEstimatesEvenBeforeTheTolerance) {
  // From 1000 the secant steps shrink slowly; the fifteenth still moves by
  // more than TOL, and the result shows it.
  support::Outcome run =
      support::run(programs::regulafalsi, support::with_item(support::data_of(programs::regulafalsi), 0, 4, "1000."));
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = lines_of(run.out);
  std::vector<double> ys = estimates(lines);
  ASSERT_EQ(ys.size(), 15u);
  EXPECT_GE(std::abs(ys[14] - ys[13]), built_in_surge().DYY / 2);
  EXPECT_EQ(lines.back(), "Y2=      2.751   ");
}

TEST(Regulafalsi, EstimateEqualToY1IsADivisionByZero) {
  // F divides by (y - Y1) y G: a starting estimate of Y1 fails at once.
  support::Outcome run =
      support::run(programs::regulafalsi, support::with_item(support::data_of(programs::regulafalsi), 0, 4, "2."));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "REG-FAL EXAMPLE OF ARTIFICIAL DERIVATIVE METHOD OF NEWTON-RAPHSON\n\n"
            "V1,Y1,Q2,G,Y,DYY= 3  2  4  9.806  2  .0001 \n");
  EXPECT_EQ(run.err, "regulafalsi: Division by zero\n");
}

TEST(RegulafalsiCheck, DepthBalancesMomentumAcrossTheSurge) {
  struct Case {
    const char* data;
    const char* verdict;
  } cases[] = {
      {" 3.,2.,4.,9.806,29.,1E-4", "ok"},    // the built-in data: the depth 2.75150877
      {"1.,1.,6.,9.806,10.,1E-4", "ok"},     // a higher surge into a slower, shallower flow
      {"3.,2.,-2.,9.806,8.,1E-4", "ok"},     // water flowing back behind the surge
      {"3.,2.,4.,9.806,1000.,1E-4", "OUTSIDE"},  // 15 steps from 1000 stop short of the depth
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("regulafalsi", "--data - --check", std::string(c.data) + "\n");
    EXPECT_EQ(run.status, 0);
    std::vector<support::CheckLine> rows = support::check_lines(run.out);
    ASSERT_EQ(rows.size(), 2u);
    support::Items items({c.data});
    double v1 = items.single(), y1 = items.single(), q2 = items.single(), g = items.single();
    for (const support::CheckLine& row : rows) {
      SCOPED_TRACE(row.line);
      EXPECT_EQ(row.verdict, c.verdict);
      // Independently: the surge's speed from continuity, then the same
      // momentum flux through the surge on both sides.
      std::vector<double> n = numbers_in(row.line);  // ..., printed, accurate, difference, %, allowed
      ASSERT_GE(n.size(), 5u);
      double y = n[n.size() - 4];
      double w = (q2 - v1 * y1) / (y - y1);
      double m = y1 * (v1 - w);
      EXPECT_NEAR(m * m / y1 + g * y1 * y1 / 2, m * m / y + g * y * y / 2, 1e-7 * g * y * y);
    }
    if (std::string(c.verdict) == "ok") EXPECT_EQ(run.err, "");
    else EXPECT_NE(run.err.find("they have not converged"), std::string::npos) << run.err;
  }
}

TEST(RegulafalsiCheck, DataTheSurgeCannotMeanWarnBeforeTheRun) {
  struct Case {
    const char* data;
    const char* warning;
  } cases[] = {
      {"3.,0,4.,9.806,29.,1E-4", "Y1 = 0: the depth ahead of the surge must be positive"},
      {"3.,2.,4.,-9.806,29.,1E-4", "G = -9.806: gravity must be positive"},
      {"3.,2.,4.,9.806,1.,1E-4", "Y = 1: the starting estimate must lie above the depth ahead Y1 = 2"},
      {"3.,2.,4.,9.806,29.,-1E-4", "DYY = -0.0001: the second starting point must be offset by a positive amount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("regulafalsi", "--data -", std::string(c.data) + "\n");
    EXPECT_EQ(lines_of(run.err).at(0), "regulafalsi: warning: " + std::string(c.warning));
  }
}

}  // namespace
