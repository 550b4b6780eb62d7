// Drainage of a reservoir by Heun's scheme, a row after every 30th step.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "accurate/reservoirdrain.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr const char* kNames[] = {"A1", "A2", "A3", "K1", "K2", "K3", "Y", "TMAX", "PI", "H", "G", "D"};

// One data record as the console records it: the twelve items by name.
accurate::RunView record_of(const support::DataLines& data) {
  support::Items items(data);
  accurate::RunView run;
  for (const char* name : kNames) run.items.push_back(items.item(name));
  return run;
}

accurate::DrainingReservoir built_in_reservoir() {
  return accurate::DrainingReservoir::of(record_of(support::data_of(programs::reservoirdrain)));
}

// The table rows: the lines after the heading and its blank line, up to the blank.
std::vector<std::vector<double>> rows_of(const support::Outcome& run) {
  std::vector<std::string> lines = lines_of(run.out);
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 9; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(numbers_in(lines[i]));
  return rows;
}

TEST(Reservoirdrain, RowsEveryThirtySecondsFollowTheAccurateLevel) {
  support::Outcome run = support::run(programs::reservoirdrain);
  ASSERT_EQ(run.status, 0);
  std::vector<std::vector<double>> rows = rows_of(run);
  ASSERT_EQ(rows.size(), 11u);
  const accurate::DrainingReservoir res = built_in_reservoir();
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
    EXPECT_NEAR(y, res.level_at(t, accurate::rk4_step, 0.01), 0.0005 + 1e-4);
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
    support::Outcome run = support::run(programs::reservoirdrain,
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
  support::Outcome run = support::run(programs::reservoirdrain, support::with_item(data, 0, 9, " .01"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "reservoirdrain: Overflow (step counter N passed 32767)\n");
  std::vector<std::vector<double>> rows = rows_of(run);
  EXPECT_EQ(rows.size(), 1u + 32760 / 30);
  EXPECT_EQ(lines_of(run.out).size(), 9 + rows.size());
  EXPECT_NEAR(rows.back().at(0), 327.6, 0.05);  // time summed in single precision
  // Warned of before the run: 30 ceil(1000 / (30 H)) steps.
  EXPECT_EQ(run.warnings, std::vector<std::string>{"TMAX = 1000, H = 0.01: the march needs 100020 steps, and the "
                                                   "step counter N stops the run at step 32768 (Overflow)"});
}

TEST(Reservoirdrain, ARunThatGoesDryIsWarnedOfBeforeIt) {
  // A 2 m reservoir through a .3 m outlet in steps of 10 s: the run stops at
  // the square root of a negative level, in the step after the last one it
  // recorded; the warning before the run names that step.
  support::DataLines data = {" 4., .1, .01, 1.5, .04, .0001, 2!, 3000!, 3.1416, 10., 9.806001, .3"};
  support::Recorded run = support::recorded(programs::reservoirdrain, data);
  EXPECT_EQ(run.status, 1);
  const console::Series& steps = programs::reservoirdrain.method.series[1];
  long recorded = std::count_if(run.rows.begin(), run.rows.end(),
                                [&](const console::RecordedRow& row) { return row.series == &steps; });
  EXPECT_EQ(recorded, 5);
  EXPECT_EQ(run.err.rfind("reservoirdrain: warning: Y = 2, H = 10: the reservoir runs dry at step 6 (T = 60 s), "
                          "before the march ends at 3000 s: the run stops there (Illegal function call)\n",
                          0),
            0u)
      << run.err;
  EXPECT_NE(run.err.find("reservoirdrain: Illegal function call"), std::string::npos) << run.err;
}

// The check's rows for a run of the program on `data`, from the T, Y and Q
// of the last table row it printed.
std::vector<accurate::Row> checked(const support::DataLines& data) {
  support::Outcome run = support::run(programs::reservoirdrain, data);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = lines_of(run.out);
  const std::string& last = lines.at(lines.size() - 3);  // then a blank line and "T, TMAX ="
  std::vector<support::NumberText> numbers = support::number_texts_in(last);
  accurate::RunView record = record_of(data);
  const char* names[] = {"T", "Y", "Q"};
  for (int i = 0; i < 3; ++i) {
    accurate::Result result;
    result.name = names[i];
    result.printed = last.substr(numbers.at(i).begin, numbers.at(i).end - numbers.at(i).begin);
    result.value = static_cast<float>(numbers.at(i).value);
    result.decimals = 3;  // the table's template ###.###
    record.results.push_back(result);
  }
  return accurate::reservoirdrain(record);
}

TEST(Reservoirdrain, CheckOnTheBuiltInDataIsQuietAndOk) {
  support::Outcome run = support::execute("reservoirdrain", "--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind(support::golden_report("reservoirdrain"), 0), 0u);
  std::vector<accurate::Row> rows = checked(support::data_of(programs::reservoirdrain));
  ASSERT_EQ(rows.size(), 2u);
  const char* figures[] = {"15.9407928", "0.0658715825"};  // those of docs/accuracy.md
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].quantity);
    EXPECT_TRUE(rows[i].ok());
    EXPECT_EQ(accurate::shown(rows[i].accurate.value(), "%.9g"), figures[i]);
  }
}

TEST(Reservoirdrain, CheckAgreesWithAFinerRunOfAnotherMethod) {
  struct Case {
    const char* what;
    std::size_t item;
    const char* text;
  } cases[] = {
      {"a longer drainage, TMAX = 600", 7, "600"},
      {"a wider outlet, D = .3", 11, ".3"},
      {"a coarser step, H = 5", 9, "5."},
      {"no outlet area, PI = 0: the level stays", 8, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::DataLines data = support::with_item(support::data_of(programs::reservoirdrain), 0, c.item, c.text);
    std::vector<accurate::Row> rows = checked(data);
    ASSERT_EQ(rows.size(), 2u);
    const accurate::DrainingReservoir r = accurate::DrainingReservoir::of(record_of(data));
    double t = std::ceil(r.TMAX / (30 * r.H)) * 30 * r.H;  // the row that ends the march
    // Heun at 0.01 s, whose own error there is below 1e-8 m.
    double y = r.level_at(t, accurate::heun_step, 0.01);
    EXPECT_NEAR(*rows[0].accurate, y, 1e-7);
    EXPECT_NEAR(*rows[1].accurate, r.outflow(y, t), 1e-8);
    for (const accurate::Row& row : rows) EXPECT_TRUE(row.ok()) << row.quantity << ": " << row.reason;
  }
}

TEST(Reservoirdrain, MarchEndsExactlyAtTheTimeAsked) {
  // A constant surface area and loss coefficient: dy/dt = -c sqrt(y), so
  // sqrt(y) falls linearly, sqrt(y) = sqrt(Y) - c t/2, empty at 560 s.
  const accurate::DrainingReservoir r{4, 0, 0, 1.5, 0, 0, 20, 300, std::numbers::pi, 1, 9.806, 0.15};
  const double c = r.outflow(1, 0) / r.A1;
  struct Case {
    double t, h;
  } cases[] = {
      {353.415, 0.5},  // 706 steps and a last 0.415 s; 707 steps would end at 353.5
      {0.3, 1},        // the part of one step alone
      {100, 0.3},      // 333 steps and a last 0.1 s
      {300, 1},        // whole steps
      {0, 1},          // no step
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("t = " + std::to_string(k.t) + ", h = " + std::to_string(k.h));
    double root = std::sqrt(r.Y) - c * k.t / 2;
    EXPECT_NEAR(r.level_at(k.t, accurate::rk4_step, k.h), root * root, 1e-9);
  }
  // The program's march: whole steps of H, whatever time they reach.
  EXPECT_EQ(r.level_after(300, accurate::heun_step, 1), r.level_at(300, accurate::heun_step, 1));
  // Marches beyond the longest one are refused, not taken.
  EXPECT_TRUE(std::isnan(r.level_at(1e9, accurate::rk4_step, 1e-3)));
  EXPECT_TRUE(std::isnan(r.level_after(accurate::DrainingReservoir::kMaxSteps + 1, accurate::heun_step, 1)));
}

TEST(Reservoirdrain, CheckTakesTheLevelWhereTheStepsReach) {
  // The program's clock sums H in single and drifts from the time its steps
  // reach, steps times H as it holds H: the check is taken there, and the
  // label gives both. The level and outflow at that time solved by mpmath's
  // Taylor-series ODE solver (odefun) at 20 digits, the data as the program
  // holds them (singles).
  struct Case {
    const char* h;
    const char* tmax;
    const char* label;  // of the level row
    double level, outflow;
  } cases[] = {
      // 3030 steps of 0.3 s reach 909.0000361 s; the clock reads 908.9753.
      {".3", "900!", "level Y at T = 909 s (the program's sum of its 3030 steps: 908.9753 s)", 12.709512168922774,
       0.025417143817498461},
      // 300 steps of 1.17805 s reach 353.4150124 s; the clock reads 353.4146.
      {"1.17805", "350!", "level Y at T = 353.415 s (the program's sum of its 300 steps: 353.4146 s)",
       15.530339360412913, 0.058151988809805277},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    support::DataLines data = support::with_item(support::data_of(programs::reservoirdrain), 0, 9, c.h);
    data = support::with_item(data, 0, 7, c.tmax);
    support::Outcome run = support::run(programs::reservoirdrain, data);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 2u);
    EXPECT_EQ(run.rows[0].quantity, c.label);
    EXPECT_NEAR(*run.rows[0].accurate, c.level, 1e-8);
    EXPECT_NEAR(*run.rows[1].accurate, c.outflow, 1e-10);
    // The reason names what the drifted clock, which K(t) sees, does.
    EXPECT_NE(run.rows[0].reason.find("the clock, "), std::string::npos) << run.rows[0].reason;
    for (const accurate::Row& row : run.rows) EXPECT_NE(row.status, accurate::Status::Outside) << row.reason;
  }
  // Where the steps sum exactly (1 s), the label is the clock's alone.
  EXPECT_EQ(support::run(programs::reservoirdrain).rows.at(0).quantity, "level Y at T = 300 s");
}

TEST(Reservoirdrain, NegativePiDrainsAsTheProgramSquaresIt) {
  // The outlet enters as 2 g a^2: a negative pi drains the reservoir as its
  // magnitude does, in the program and in the check.
  const support::DataLines built_in = support::data_of(programs::reservoirdrain);
  std::vector<accurate::Row> positive = checked(built_in);
  std::vector<accurate::Row> negative = checked(support::with_item(built_in, 0, 8, "-3.1416"));
  ASSERT_EQ(positive.size(), 2u);
  ASSERT_EQ(negative.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(positive[i].quantity);
    EXPECT_EQ(negative[i].printed, positive[i].printed);
    EXPECT_EQ(negative[i].accurate, positive[i].accurate);
    EXPECT_TRUE(negative[i].ok()) << negative[i].reason;
  }
}

TEST(Reservoirdrain, DataWarningsNameTheItem) {
  struct Case {
    std::size_t item;
    const char* text;
    std::vector<std::string> warnings;
  } cases[] = {
      {6, "0", {"Y = 0: the reservoir starts empty"}},
      {9, "-1", {"H = -1: the time step must be positive"}},
      {10, "0", {"G = 0: gravity must be positive"}},
      {11, "-.15", {"D = -0.15: the outlet has no diameter"}},
      {8, "-3.1416", {"PI = -3.1416: the number pi must be positive (3.1416), or the outlet has no area"}},
      {3, "0", {"K1 = 0: the loss coefficient at time 0 must be positive"}},
      {7, "0", {"TMAX = 0: the end time is not after the start, so no step is taken and the table holds only the "
                "start row"}},
      {7, "-5", {"TMAX = -5: the end time is not after the start, so no step is taken and the table holds only the "
                 "start row"}},
      {0, "-10", {"A1, A2, A3 = -10, 0.1, 0.01: no surface area at the level Y = 20"}},
  };
  const support::DataLines built_in = support::data_of(programs::reservoirdrain);
  EXPECT_EQ(accurate::reservoirdrain_data(record_of(built_in)), std::vector<std::string>{});
  for (const Case& c : cases) {
    SCOPED_TRACE(kNames[c.item]);
    EXPECT_EQ(accurate::reservoirdrain_data(record_of(support::with_item(built_in, 0, c.item, c.text))), c.warnings);
  }
  // An item that does not read as a number is recorded as NaN: no warning.
  accurate::RunView unread = record_of(support::with_item(built_in, 0, 11, "0"));
  unread.items.back().decimal = unread.items.back().single = std::nan("");
  EXPECT_EQ(accurate::reservoirdrain_data(unread), std::vector<std::string>{});
}

// A run on the built-in data in-process with its series recorded, and its report.
struct Recorded {
  record::Recording recording;
  std::string out;
};
Recorded recorded_run() {
  support::Recorded run = support::recorded(programs::reservoirdrain);
  EXPECT_EQ(run.status, 0) << run.err;
  Recorded r;
  r.recording.rows = std::move(run.rows);
  r.out = run.out;
  return r;
}

TEST(Reservoirdrain, RecordedTableIsThePrintedTable) {
  Recorded r = recorded_run();
  const console::Series& table = programs::reservoirdrain.method.series[0];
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
  const console::Series& table = programs::reservoirdrain.method.series[0];
  const console::Series& steps = programs::reservoirdrain.method.series[1];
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
