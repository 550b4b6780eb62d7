// Length of a slot that discharges the whole flow of a conduit.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "accurate/slotoutflow.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in data with item `item` replaced by `text`.
support::DataLines data_with(std::size_t item, const std::string& text) {
  return support::with_item(support::data_of(programs::slotoutflow), 0, item, text);
}


struct Report {
  std::vector<std::vector<double>> rows;  // HEAD, VELOCITY, X, Q/FT OUT
  double length = 0;
};

// Rows from the line after the heading's blank line up to the next blank.
Report report_of(const support::Outcome& run) {
  std::vector<std::string> lines = lines_of(run.out);
  Report report;
  std::size_t i = 14;
  for (; i < lines.size() && !lines[i].empty(); ++i) report.rows.push_back(numbers_in(lines[i]));
  if (i + 1 < lines.size()) report.length = numbers_in(lines[i + 1]).at(0);
  return report;
}

TEST(Slotoutflow, RowsKeepTheEnergyAndTheLengthMatchesTheClosedForm) {
  struct Case {
    const char* every;  // N
    std::size_t rows;
  } cases[] = {
      {"4", 16},  // the built-in N; 60 steps: rows after steps 4, 8, ..., 60
      {"1", 61},  // a row after every step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.every);
    support::DataLines data = support::with_item(support::data_of(programs::slotoutflow), 0, 7, c.every);
    support::Outcome run = support::run(programs::slotoutflow, data);
    ASSERT_EQ(run.status, 0);
    const accurate::Slot slot = accurate::Slot::of(run.view);
    const double every = std::stod(c.every);
    Report report = report_of(run);
    ASSERT_EQ(report.rows.size(), c.rows);
    EXPECT_EQ(report.rows.front(), (std::vector<double>{20, 20, 0, 0.61}));
    for (std::size_t r = 0; r < report.rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      double h = report.rows[r][0], v = report.rows[r][1], x = report.rows[r][2], q = report.rows[r][3];
      EXPECT_EQ(x, slot.DX * static_cast<double>(r) * every);
      if (r > 0) {
        EXPECT_GT(h, report.rows[r - 1][0]);  // the head rises as the velocity falls
        EXPECT_LT(v, report.rows[r - 1][1]);
      }
      // Energy along the conduit is constant; Heun keeps it to 2e-7 here, so
      // the printed digits decide: 0.0005 on H and V/g times 0.0005 from V.
      EXPECT_NEAR(h + v * v / (2 * slot.G), slot.energy(), 0.0005 * (1 + 20 / slot.G) + 1e-4);
      EXPECT_NEAR(q, slot.outflow(h), 0.0005 + 1e-5);
    }
    // The last row is the last step (60 is a multiple of N): its velocity is
    // not positive and the length lies within that step.
    double x = report.rows.back()[2];
    EXPECT_LE(report.rows.back()[1], 0);
    EXPECT_GT(report.length, x - slot.DX);
    EXPECT_LE(report.length, x);
    // 14.9533501 ft; Heun at 0.25 ft with the linear last step is 1.5e-4 short
    // (halving the step moves it 1.2e-4), so allow 4e-4.
    EXPECT_NEAR(report.length, slot.closed_length(), 4e-4);
  }
}

TEST(Slotoutflow, VelocityAlreadyGoneStillTakesOneStep) {
  // VO = 0: one step to a negative velocity, and nothing of it is slot length.
  support::DataLines data = support::with_item(support::data_of(programs::slotoutflow), 0, 0, " 0.");
  support::Outcome run = support::run(programs::slotoutflow, support::with_item(data, 0, 7, "1"));
  ASSERT_EQ(run.status, 0);
  Report report = report_of(run);
  ASSERT_EQ(report.rows.size(), 2u);
  EXPECT_EQ(report.rows[1][2], 0.25);
  EXPECT_LT(report.rows[1][1], 0);
  EXPECT_EQ(lines_of(run.out).back(), "LENGTH OF SLOT=  0  FT.");
}

TEST(Slotoutflow, FaultsStopTheRunAndKeepTheReport) {
  const support::DataLines data = support::data_of(programs::slotoutflow);
  struct Case {
    const char* what;
    support::DataLines data;
    std::size_t lines;  // lines printed before the fault
    const char* last_line;
    const char* err;
  } cases[] = {
      // The row test divides the step count by N after the first step.
      {"N = 0", support::with_item(data, 0, 7, "0"), 15, " 20.000    20.000     0.000     0.610   ",
       "slotoutflow: Division by zero (remainder by zero)\n"},
      // No head, no outflow: the velocity never falls and the step count
      // overflows past 32767, after the rows of steps 10000, 20000, 30000.
      {"HO = 0, N = 10000", support::with_item(support::with_item(data, 0, 1, "0"), 0, 7, "10000"), 18,
       "  0.000    20.000   %7500.000     0.000   ", "slotoutflow: Overflow (step counter I passed 32767)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome run = support::run(programs::slotoutflow, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(lines_of(run.out).size(), c.lines);
    EXPECT_EQ(lines_of(run.out).back(), c.last_line);
  }
}

TEST(Slotoutflow, CheckOnTheBuiltInDataIsQuietAndOk) {
  support::Outcome run = support::execute("slotoutflow", "--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind(support::golden_report("slotoutflow"), 0), 0u);
  std::vector<accurate::Row> rows = support::run(programs::slotoutflow).rows;
  ASSERT_EQ(rows.size(), 2u);
  // The figures of docs/accuracy.md.
  const char* figures[] = {"14.9533501", "-0.0651651795"};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(rows[r].quantity);
    EXPECT_TRUE(rows[r].ok());
    EXPECT_EQ(accurate::shown(rows[r].accurate.value(), "%.9g"), figures[r]);
  }
}

TEST(Slotoutflow, CheckAgreesWithTheClosedForm) {
  struct Case {
    const char* what;
    support::DataLines data;
    bool ok;
  } cases[] = {
      {"a wider slot, B = .05", data_with(4, ".05"), true},
      {"another conduit", support::with_line(support::data_of(programs::slotoutflow), 0, "10.,5.,.3,.6,.05,.25,32.2,1"),
       true},
      {"a coarser step, DX = .5", support::with_item(data_with(5, ".5"), 0, 7, "1"), true},
      // The velocity is gone within 8e-9 ft, so the length's march takes
      // steps of 1e-12 ft; the velocity's at X = .25 does not need them.
      {"a velocity that is all but gone, VO = 1E-8", support::with_item(data_with(0, "1E-8"), 0, 7, "1"), true},
      // 150 steps of .1 sum to 15.00002 in single: the velocity where the
      // steps reach, 150 times .1 as the program holds it, not there.
      {"a step that is no binary fraction, DX = .1", support::with_item(data_with(5, ".1"), 0, 7, "1"), true},
      // A 20 ft step turns the velocity's phase by 0.68 rad: Heun ends 0.86 ft short.
      {"one step longer than the slot, DX = 20", support::with_item(data_with(5, "20"), 0, 7, "1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome run = support::run(programs::slotoutflow, c.data);
    ASSERT_EQ(run.status, 0);
    const accurate::Slot slot = accurate::Slot::of(run.view);
    const accurate::Result* x = run.view.result("X");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(run.rows.size(), 2u);
    EXPECT_NEAR(run.rows[0].accurate.value(), slot.closed_length(), 1e-8);
    const double reached = static_cast<double>(std::lround(x->value / slot.DX)) * slot.DX;
    EXPECT_NEAR(run.rows[1].accurate.value(), slot.closed_velocity(reached), 1e-8);
    for (const accurate::Row& row : run.rows) EXPECT_EQ(row.ok(), c.ok) << row.quantity << ": " << row.reason;
  }
}

TEST(Slotoutflow, VelocityIsCheckedWhereTheStepsReach) {
  // 150 steps of DX = .1 reach 15.0000002 ft; the program's X reads
  // 15.00002. The closed form W sin(asin(VO/W) - k x) there, by mpmath at
  // 30 digits with the data as the program holds them (singles): at the
  // program's X it would be -0.06519449, 4.5e-4 off.
  support::Outcome run = support::run(programs::slotoutflow, support::with_item(data_with(5, ".1"), 0, 7, "5"));
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.rows.size(), 2u);
  EXPECT_EQ(run.rows[1].quantity,
            "velocity V at the last row, X = 15 ft (the program's sum of its 150 steps: 15.00002 ft)");
  EXPECT_NEAR(*run.rows[1].accurate, -0.06516549170484825, 1e-10);
  EXPECT_NEAR(*run.rows[0].accurate, 14.953350109013202, 1e-8);  // asin(VO/W)/k, the same way
  EXPECT_TRUE(run.rows[1].ok()) << run.rows[1].reason;
}

TEST(Slotoutflow, DataWarningsNameTheItem) {
  struct Case {
    std::size_t item;
    const char* text;
    const char* warning;  // "" for none
  } cases[] = {
      {0, " 20.", ""},  // the built-in data
      {0, "0", "VO = 0: no flow along the conduit to let out"},
      {1, "-1", "HO = -1: no head to drive the flow out of the slot"},
      {2, "0", "AR = 0: the conduit has no area"},
      {3, "-.85", "CD = -0.85: the slot discharges nothing"},
      {4, "0", "B = 0: the slot has no width"},
      {5, "-.25", "DX = -0.25: the step must be positive"},
      {6, "0", "G = 0: gravity must be positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    support::Outcome run = support::run(programs::slotoutflow, data_with(c.item, c.text));
    std::vector<std::string> expected;
    if (*c.warning) expected.push_back(c.warning);
    EXPECT_EQ(accurate::slotoutflow_data(run.view), expected);
  }
  // An item that does not read as a number is recorded as NaN: no warning.
  accurate::RunView unread = support::run(programs::slotoutflow).view;
  unread.items.at(4).decimal = std::nan("");
  EXPECT_EQ(accurate::slotoutflow_data(unread), std::vector<std::string>{});
}

TEST(Slotoutflow, FlowRunningBackHasNoSlotAndIsWarned) {
  support::Outcome run = support::execute("slotoutflow", "--data -", "-1.,20.,.5,.85,.02,.25,32.2,1\n");
  EXPECT_EQ(run.status, 0);
  const std::string none = "no accurate answer: the velocity -1 ft/s runs back up the conduit: no slot lets it out";
  EXPECT_EQ(lines_of(run.err),
            (std::vector<std::string>{"slotoutflow: warning: VO = -1: no flow along the conduit to let out",
                                      "slotoutflow: warning: length of slot (ft) printed -.8196239, " + none,
                                      "slotoutflow: warning: velocity V at the last row, X = 0.25 ft (ft/s) printed "
                                      "-1.305, " + none}));
}

TEST(Slotoutflow, RecordedRowsAreThePrintedTableAndTheStepsGiveTheLength) {
  const console::Series& table = programs::slotoutflow.method.series[0];
  const console::Series& steps = programs::slotoutflow.method.series[1];
  const console::Series& end = programs::slotoutflow.method.series[2];
  struct Case {
    const char* every;  // N
    std::size_t rows;
  } cases[] = {
      {"4", 16},
      {"7", 9},  // 60 steps: the last step, the one past zero velocity, is not printed
      {"1", 61},
  };
  console::NumericTemplate field = console::parse_template("###.###   ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.every);
    support::DataLines data = support::with_item(support::data_of(programs::slotoutflow), 0, 7, c.every);
    support::Recorded recording = support::recorded(programs::slotoutflow, data);
    ASSERT_EQ(recording.status, 0) << recording.err;
    std::vector<std::string> report = recording.lines;

    // Each printed row is a recorded row through the template.
    std::vector<const console::RecordedRow*> rows, marched, ends;
    for (const console::RecordedRow& row : recording.rows) {
      if (row.series == &table) rows.push_back(&row);
      if (row.series == &steps) marched.push_back(&row);
      if (row.series == &end) ends.push_back(&row);
    }
    ASSERT_EQ(rows.size(), c.rows);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::string printed;
      for (float value : rows[r]->values) printed += console::format_with(field, value);
      EXPECT_EQ(printed, report.at(14 + r));
    }
    EXPECT_TRUE(report.at(14 + rows.size()).empty());

    // Every step, numbered from 1, the velocity positive until the last;
    // the last step's line from its two velocities gives the printed length.
    ASSERT_EQ(marched.size(), 60u);
    for (std::size_t i = 0; i < marched.size(); ++i) {
      EXPECT_EQ(marched[i]->values[0], static_cast<float>(i + 1));
      if (i + 1 < marched.size()) {
        EXPECT_GT(marched[i]->values[2], 0);
      }
    }
    EXPECT_LE(marched.back()->values[2], 0);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->values[0], marched[marched.size() - 2]->values[2]);
    EXPECT_EQ(ends[0]->values[1], marched.back()->values[2]);
    EXPECT_EQ(report.back(), "LENGTH OF SLOT= " + console::free_format(ends[0]->values[3]) + " FT.");
  }
}

}  // namespace
