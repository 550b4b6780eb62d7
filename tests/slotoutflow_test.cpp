// Length of a slot that discharges the whole flow of a conduit.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr double kG = 32.2, kDX = 0.25;

// With the energy H + V^2/2g fixed at E0, dx = -AR dv / (CD B sqrt(2g E0 - v^2)),
// so the length to zero velocity is AR/(CD B) asin(VO / sqrt(2g E0)).
double closed_form_length(double vo, double ho, double ar, double cd, double b) {
  return ar / (cd * b) * std::asin(vo / std::sqrt(2 * kG * ho + vo * vo));
}

struct Report {
  std::vector<std::vector<double>> rows;  // HEAD, VELOCITY, X, Q/FT OUT
  double length = 0;
};

// Rows from the line after the heading's blank line up to the next blank.
Report report_of(const support::Run& run) {
  std::vector<std::string> lines = lines_of(run.out);
  Report report;
  std::size_t i = 14;
  for (; i < lines.size() && !lines[i].empty(); ++i) report.rows.push_back(numbers_in(lines[i]));
  if (i + 1 < lines.size()) report.length = numbers_in(lines[i + 1]).at(0);
  return report;
}

TEST(Slotoutflow, Golden) { EXPECT_TRUE(support::matches_golden(support::run(programs::slotoutflow), "slotoutflow")); }

TEST(Slotoutflow, RowsKeepTheEnergyAndTheLengthMatchesTheClosedForm) {
  struct Case {
    const char* data;
    int every;  // N
    std::size_t rows;
  } cases[] = {
      {" 20.,20.,.5,.85,.02,.25,32.2,4", 4, 16},  // 60 steps: rows after steps 4, 8, ..., 60
      {" 20.,20.,.5,.85,.02,.25,32.2,1", 1, 61},  // a row after every step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Run run = support::run(programs::slotoutflow, {c.data});
    ASSERT_EQ(run.status, 0);
    Report report = report_of(run);
    ASSERT_EQ(report.rows.size(), c.rows);
    EXPECT_EQ(report.rows.front(), (std::vector<double>{20, 20, 0, 0.61}));
    const double e0 = 20 + 20.0 * 20 / (2 * kG);
    for (std::size_t r = 0; r < report.rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      double h = report.rows[r][0], v = report.rows[r][1], x = report.rows[r][2], q = report.rows[r][3];
      EXPECT_EQ(x, kDX * static_cast<double>(r) * c.every);
      if (r > 0) {
        EXPECT_GT(h, report.rows[r - 1][0]);  // the head rises as the velocity falls
        EXPECT_LT(v, report.rows[r - 1][1]);
      }
      // Energy along the conduit is constant; Heun keeps it to 2e-7 here, so
      // the printed digits decide: 0.0005 on H and V/g times 0.0005 from V.
      EXPECT_NEAR(h + v * v / (2 * kG), e0, 0.0005 * (1 + 20 / kG) + 1e-4);
      EXPECT_NEAR(q, 0.85 * 0.02 * std::sqrt(2 * kG * h), 0.0005 + 1e-5);
    }
    // The last row is the last step (60 is a multiple of N): its velocity is
    // not positive and the length lies within that step.
    double x = report.rows.back()[2];
    EXPECT_LE(report.rows.back()[1], 0);
    EXPECT_GT(report.length, x - kDX);
    EXPECT_LE(report.length, x);
    // 14.9533503 ft; Heun at 0.25 ft with the linear last step is 1.5e-4 short
    // (halving the step moves it 1.2e-4), so allow 4e-4.
    EXPECT_NEAR(report.length, closed_form_length(20, 20, .5, .85, .02), 4e-4);
  }
}

TEST(Slotoutflow, VelocityAlreadyGoneStillTakesOneStep) {
  // VO = 0: one step to a negative velocity, and nothing of it is slot length.
  support::Run run = support::run(programs::slotoutflow, {" 0.,20.,.5,.85,.02,.25,32.2,1"});
  ASSERT_EQ(run.status, 0);
  Report report = report_of(run);
  ASSERT_EQ(report.rows.size(), 2u);
  EXPECT_EQ(report.rows[1][2], 0.25);
  EXPECT_LT(report.rows[1][1], 0);
  EXPECT_EQ(lines_of(run.out).back(), "LENGTH OF SLOT=  0  FT.");
}

TEST(Slotoutflow, FaultsStopTheRunAndKeepTheReport) {
  struct Case {
    const char* data;
    std::size_t lines;  // lines printed before the fault
    const char* last_line;
    const char* err;
  } cases[] = {
      // The row test divides the step count by N after the first step.
      {" 20.,20.,.5,.85,.02,.25,32.2,0", 15, " 20.000    20.000     0.000     0.610   ", "slotoutflow: Division by zero (remainder by zero)\n"},
      // No head, no outflow: the velocity never falls and the step count
      // overflows past 32767, after the rows of steps 10000, 20000, 30000.
      {" 20.,0,.5,.85,.02,.25,32.2,10000", 18, "  0.000    20.000   %7500.000     0.000   ", "slotoutflow: Overflow (step counter I passed 32767)\n"},
      {" 20.,20.,.5,.85,.02,.25,32.2", 5, "", "slotoutflow: Out of DATA\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Run run = support::run(programs::slotoutflow, {c.data});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(lines_of(run.out).size(), c.lines);
    EXPECT_EQ(lines_of(run.out).back(), c.last_line);
  }
}

}  // namespace
