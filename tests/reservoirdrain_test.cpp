// Drainage of a reservoir by Heun's scheme, a row after every 30th step.
#include <cmath>
#include <string>
#include <vector>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in problem, in double.
constexpr double kA1 = 4, kA2 = .1, kA3 = .01, kK1 = 1.5, kK2 = .04, kK3 = .0001;
constexpr double kPi = 3.1416, kG = 9.806001, kD = .15;
const double kOutlet = kPi * kD * kD / 4;

double area(double y) { return kA1 + kA2 * y + kA3 * y * y; }
double loss(double t) { return kK1 + kK2 * t + kK3 * t * t; }
double outflow(double y, double t) { return kOutlet * std::sqrt(2 * kG * y / loss(t)); }

// The level at times 0, 30, ..., 300 by the classical fourth-order scheme in
// steps of 0.01 s: accurate to far below the printed digits.
std::vector<double> accurate_levels() {
  auto fall = [](double t, const accuracy::State& y) { return accuracy::State{-outflow(y[0], t) / area(y[0])}; };
  std::vector<double> levels{20};
  accuracy::State y{20};
  const double h = 0.01;
  for (int n = 0; n < 30000; ++n) {
    y = accuracy::rk4_step(fall, n * h, y, h);
    if ((n + 1) % 3000 == 0) levels.push_back(y[0]);
  }
  return levels;
}

// The table rows: the lines after the heading and its blank line, up to the blank.
std::vector<std::vector<double>> rows_of(const support::Run& run) {
  std::vector<std::string> lines = lines_of(run.out);
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 9; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(numbers_in(lines[i]));
  return rows;
}

TEST(Reservoirdrain, Golden) {
  EXPECT_TRUE(support::matches_golden(support::run(programs::reservoirdrain), "reservoirdrain"));
}

TEST(Reservoirdrain, RowsEveryThirtySecondsFollowTheAccurateLevel) {
  support::Run run = support::run(programs::reservoirdrain);
  ASSERT_EQ(run.status, 0);
  std::vector<std::vector<double>> rows = rows_of(run);
  ASSERT_EQ(rows.size(), 11u);
  std::vector<double> accurate = accurate_levels();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    ASSERT_EQ(rows[r].size(), 5u);
    double t = rows[r][0], y = rows[r][1], q = rows[r][2], a = rows[r][3], k = rows[r][4];
    EXPECT_EQ(t, 30.0 * r);
    if (r > 0) {
      EXPECT_LT(y, rows[r - 1][1]);
    }
    // Heun at 1 s is within 4e-5 m of the level here (halving the step moves
    // it by 2.5e-5); the row shows three decimals.
    EXPECT_NEAR(y, accurate[r], 0.0005 + 1e-4);
    // Q, AREA and K of the row's own state: half a printed unit, plus what
    // the rounding of the printed Y makes of Q and AREA.
    EXPECT_NEAR(k, loss(t), 0.0005 + 1e-6);
    EXPECT_NEAR(a, area(y), 0.0005 + 0.0005 * (kA2 + 2 * kA3 * y) + 1e-6);
    EXPECT_NEAR(q, outflow(y, t), 0.0005 + q * 0.0005 / (2 * y) + 1e-6);
  }
  EXPECT_EQ(lines_of(run.out).back(), "T, TMAX = 300  300 ");
}

TEST(Reservoirdrain, EndTestSeesOnlyPrintedRows) {
  struct Case {
    const char* tmax;
    std::size_t rows;
    const char* last_line;
  } cases[] = {
      {"100", 5, "T, TMAX = 120  100 "},  // between rows: the block of steps to 120 is finished
      {"30", 2, "T, TMAX = 30  30 "},     // 30 is not below 30
      {"30.5", 3, "T, TMAX = 60  30.5 "},
      {"0", 1, "T, TMAX = 0  0 "},  // only the start row, no step
      {"-5", 1, "T, TMAX = 0 -5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmax);
    support::Run run = support::run(programs::reservoirdrain,
                                    {std::string(" 4., .1, .01, 1.5, .04, .0001, 20!, ") + c.tmax +
                                     ", 3.1416, 1., 9.806001, .15"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::vector<double>> rows = rows_of(run);
    EXPECT_EQ(rows.size(), c.rows);
    EXPECT_EQ(lines_of(run.out).back(), c.last_line);
    // The start row is the initial state whatever TMAX is.
    EXPECT_EQ(lines_of(run.out).at(9), "  0.000  20.000   0.286  10.000   1.500 ");
  }
}

TEST(Reservoirdrain, StepCountBeyondSixteenBitsIsAnOverflow) {
  // Steps of 0.01 s to 1000 s would take 100000 steps; the 32768th overflows
  // the step counter after the row of step 32760.
  support::Run run = support::run(programs::reservoirdrain,
                                  {" 4., .1, .01, 1.5, .04, .0001, 20!, 1000, 3.1416, .01, 9.806001, .15"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "reservoirdrain: Overflow (step counter N passed 32767)\n");
  std::vector<std::vector<double>> rows = rows_of(run);
  EXPECT_EQ(rows.size(), 1u + 32760 / 30);
  EXPECT_EQ(lines_of(run.out).size(), 9 + rows.size());
  EXPECT_NEAR(rows.back().at(0), 327.6, 0.05);  // time summed in single precision
}

TEST(Reservoirdrain, FewerThanTwelveItemsRunOutOfData) {
  support::Run run = support::run(programs::reservoirdrain, {" 4., .1, .01, 1.5, .04, .0001, 20!, 300!, 3.1416, 1., 9.806001"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "reservoirdrain: Out of DATA\n");
  EXPECT_EQ(run.out, "\nEXAMPLE 5.3-3 DRAINAGE  OF  RESERVOIR--2ND ORDER  RUNGE-KUTTA\n\n");
}

}  // namespace
