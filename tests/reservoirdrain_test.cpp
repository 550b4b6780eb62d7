// Drainage of a reservoir by Heun's scheme, a row after every 30th step.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/reservoirdrain.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

models::Reservoirdrain built_in_reservoir() {
  return models::Reservoirdrain::from(support::data_of(programs::reservoirdrain));
}

// The table rows: the lines after the heading and its blank line, up to the blank.
std::vector<std::vector<double>> rows_of(const support::Run& run) {
  std::vector<std::string> lines = lines_of(run.out);
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 9; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(numbers_in(lines[i]));
  return rows;
}

TEST(Reservoirdrain, RowsEveryThirtySecondsFollowTheAccurateLevel) {
  support::Run run = support::run(programs::reservoirdrain);
  ASSERT_EQ(run.status, 0);
  std::vector<std::vector<double>> rows = rows_of(run);
  ASSERT_EQ(rows.size(), 11u);
  const models::Reservoirdrain res = built_in_reservoir();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    ASSERT_EQ(rows[r].size(), 5u);
    double t = rows[r][0], y = rows[r][1], q = rows[r][2], a = rows[r][3], k = rows[r][4];
    EXPECT_EQ(t, 30.0 * r);
    if (r > 0) {
      EXPECT_LT(y, rows[r - 1][1]);
    }
    // The accurate level, by the classical fourth-order scheme in steps of
    // 0.01 s: Heun at 1 s is within 4e-5 m of it here (halving the step
    // moves it by 2.5e-5); the row shows three decimals.
    EXPECT_NEAR(y, res.level_at(t, models::rk4_step, 0.01), 0.0005 + 1e-4);
    // Q, AREA and K of the row's own state: half a printed unit, plus what
    // the rounding of the printed Y makes of Q and AREA.
    EXPECT_NEAR(k, res.loss(t), 0.0005 + 1e-6);
    EXPECT_NEAR(a, res.area(y), 0.0005 + 0.0005 * (res.A2 + 2 * res.A3 * y) + 1e-6);
    EXPECT_NEAR(q, res.outflow(y, t), 0.0005 + q * 0.0005 / (2 * y) + 1e-6);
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
                                    support::with_item(support::data_of(programs::reservoirdrain), 0, 7, c.tmax));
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
  support::DataLines data = support::with_item(support::data_of(programs::reservoirdrain), 0, 7, " 1000");
  support::Run run = support::run(programs::reservoirdrain, support::with_item(data, 0, 9, " .01"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "reservoirdrain: Overflow (step counter N passed 32767)\n");
  std::vector<std::vector<double>> rows = rows_of(run);
  EXPECT_EQ(rows.size(), 1u + 32760 / 30);
  EXPECT_EQ(lines_of(run.out).size(), 9 + rows.size());
  EXPECT_NEAR(rows.back().at(0), 327.6, 0.05);  // time summed in single precision
}

// A run on the built-in data in-process with its series recorded, and its report.
struct Recorded {
  console::Recording recording;
  std::string out;
};
Recorded recorded_run() {
  Recorded r;
  std::ostringstream out, err;
  console::Console console(console::DataList(programs::reservoirdrain.data), out, support::fixed_clock, [] {});
  console.record_rows_to(&r.recording.rows);
  EXPECT_EQ(console::run_program(programs::reservoirdrain, console, err), 0) << err.str();
  r.out = out.str();
  return r;
}

TEST(Reservoirdrain, RecordedTableIsThePrintedTable) {
  Recorded r = recorded_run();
  const console::Series& table = programs::reservoirdrain.series[0];
  std::vector<std::string> lines = lines_of(r.out);
  console::NumericTemplate field = console::parse_template("###.### ");
  std::size_t line = 9;
  for (const console::RecordedRow& row : r.recording.rows) {
    if (row.series != &table) continue;
    SCOPED_TRACE("line " + std::to_string(line));
    ASSERT_EQ(row.values.size(), 5u);
    std::string printed;
    for (float value : row.values) printed += console::format_with(field, value);
    ASSERT_LT(line, lines.size());
    EXPECT_EQ(printed, lines[line]);
    ++line;
  }
  EXPECT_EQ(line, 9u + 11);
  EXPECT_TRUE(lines.at(line).empty());
}

TEST(Reservoirdrain, RecordedStepsLeadToEachPrintedRow) {
  Recorded r = recorded_run();
  const console::Series& table = programs::reservoirdrain.series[0];
  const console::Series& steps = programs::reservoirdrain.series[1];
  // Every step once, numbered from 1; each row after the first holds the
  // time, level and outflow of the step just before it, the 30th of its block.
  float n = 0;
  const console::RecordedRow* last_step = nullptr;
  std::size_t rows = 0;
  for (const console::RecordedRow& row : r.recording.rows) {
    if (row.series == &steps) {
      EXPECT_EQ(row.values[0], n + 1);
      n = row.values[0];
      if (last_step != nullptr) {
        EXPECT_LT(row.values[2], last_step->values[2]);  // the level falls
      }
      last_step = &row;
    } else if (row.series == &table && rows++ > 0) {
      SCOPED_TRACE("row at T = " + std::to_string(row.values[0]));
      ASSERT_NE(last_step, nullptr);
      EXPECT_EQ(std::fmod(last_step->values[0], 30.0f), 0.0f);
      EXPECT_EQ(std::vector<float>(last_step->values.begin() + 1, last_step->values.end()),
                std::vector<float>(row.values.begin(), row.values.begin() + 3));
    }
  }
  EXPECT_EQ(n, 300);
  EXPECT_EQ(rows, 11u);
}

}  // namespace
