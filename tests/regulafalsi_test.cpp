// Depth behind a surge by secant steps with a difference-quotient derivative.
#include <cmath>

#include "tests/models/regulafalsi.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in surge in double: the continuity-and-momentum condition itself.
models::Regulafalsi built_in_surge() { return models::Regulafalsi::from(support::data_of(programs::regulafalsi)); }

// The estimate lines of a report: between the echo line and the blank line
// before the result.
std::vector<double> estimates(const std::vector<std::string>& lines) {
  std::vector<double> ys;
  for (std::size_t i = 3; i + 2 < lines.size(); ++i) ys.push_back(numbers_in(lines[i]).at(0));
  return ys;
}

TEST(Regulafalsi, LastEstimateMakesTheSurgeFunctionNearlyZero) {
  support::Run run = support::run(programs::regulafalsi);
  std::vector<std::string> lines = lines_of(run.out);
  std::vector<double> ys = estimates(lines);
  ASSERT_GE(ys.size(), 2u);
  const models::Regulafalsi surge = built_in_surge();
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
    support::Run run =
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
  support::Run run =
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
  support::Run run =
      support::run(programs::regulafalsi, support::with_item(support::data_of(programs::regulafalsi), 0, 4, "2."));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "REG-FAL EXAMPLE OF ARTIFICIAL DERIVATIVE METHOD OF NEWTON-RAPHSON\n\n"
            "V1,Y1,Q2,G,Y,DYY= 3  2  4  9.806  2  .0001 \n");
  EXPECT_EQ(run.err, "regulafalsi: Division by zero\n");
}

}  // namespace
