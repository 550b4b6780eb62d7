// Time for a reservoir emptying through a long pipe to fall to a head of 20.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "accurate/reservoirempty.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in data with item `item` replaced by `text`.
support::DataLines data_with(std::size_t item, const std::string& text) {
  return support::with_item(support::data_of(programs::reservoirempty), 0, item, text);
}

accurate::EmptyingReservoir reservoir_of(const support::DataLines& data) {
  support::Items items(data);
  return {items.single(), items.single(), items.single(), items.single(), items.single()};
}

// One data record as the console records it: the five items by name.
accurate::RunView record_of(const support::DataLines& data) {
  support::Items items(data);
  accurate::RunView run;
  for (const char* name : {"V0", "H", "HF", "G", "L"}) run.items.push_back(items.item(name));
  return run;
}

// The check's row for a run of the program on `data`, from the time it printed.
accurate::Row checked(const support::DataLines& data) {
  support::Outcome run = support::run(programs::reservoirempty, data);
  EXPECT_EQ(run.status, 0);
  std::string line = lines_of(run.out).back();
  accurate::RunView record = record_of(data);
  accurate::Result t;
  t.name = "T";
  t.printed = line.substr(2, line.find(" SECONDS") - 2);
  t.printed.erase(0, t.printed.find_first_not_of(' '));
  t.decimals = 2;  // the template ####.##
  record.results.push_back(t);
  std::vector<accurate::Row> rows = accurate::reservoirempty(record);
  EXPECT_EQ(rows.size(), 1u);
  return rows.at(0);
}

double printed_time(const support::Outcome& run) {
  std::string line = lines_of(run.out).back();
  EXPECT_EQ(line.rfind("T=", 0), 0u);
  return numbers_in(line.substr(2)).at(0);
}

TEST(Reservoirempty, TimeToHeadTwentyMatchesAnAccurateIntegration) {
  // The built-in HF, 20 (165.67735 s); HF changes the pipe loss, not the end head 20.
  for (const char* hf : {"20.", "25.", "15."}) {
    SCOPED_TRACE(hf);
    support::DataLines data = data_with(2, hf);
    support::Outcome run = support::run(programs::reservoirempty, data);
    ASSERT_EQ(run.status, 0);
    // The accurate time, by the classical fourth-order scheme in steps of 0.01 s.
    double t = printed_time(run), exact = reservoir_of(data).rk4_time(0.01).value();
    // Heun at 5 s is 0.02 to 0.04 s late on these (halving the step cuts that
    // to a sixth); two decimals printed.
    EXPECT_NEAR(t, exact, 0.05 + 0.005);
    // The interpolated time lies within the last 5-second step, the one in
    // which the head really falls through 20.
    EXPECT_EQ(std::floor(t / 5), std::floor(exact / 5));
  }
  EXPECT_NEAR(reservoir_of(support::data_of(programs::reservoirempty)).rk4_time(0.01).value(), 165.67735,
              1e-5);
}

TEST(Reservoirempty, StateAtATimeBetweenStepsIsThatTimesState) {
  // The march to the time at which the head reaches 20 ends on 20, at any
  // step: whole steps, then the part of one that ends at that time.
  const accurate::EmptyingReservoir res = reservoir_of(support::data_of(programs::reservoirempty));
  for (double h : {0.01, 0.7, 5.0}) {
    SCOPED_TRACE("h = " + std::to_string(h));
    double t = res.rk4_time(h).value();
    EXPECT_NEAR(res.rk4_state(t, h)[0], 20, 1e-9);
  }
  EXPECT_TRUE(std::isnan(res.rk4_state(1e9, 0.01)[0]));  // beyond the longest march
}

TEST(Reservoirempty, HeadAlreadyBelowTwentyTakesOneStepAndLooksBack) {
  // One step from 19.5, then the line through the two heads of that step
  // reaches 20 before the start: T = 5 (H0 - 20) / (H0 - H(5)) < 0.
  support::DataLines data = data_with(1, "19.5");
  support::Outcome run = support::run(programs::reservoirempty, data);
  ASSERT_EQ(run.status, 0);
  double t = printed_time(run);
  const accurate::EmptyingReservoir res = reservoir_of(data);
  double back = 5 * (res.H - 20) / (res.H - res.rk4_state(5)[0]);
  EXPECT_LT(t, 0);
  EXPECT_NEAR(t, back, 0.005 + 1e-3);
  EXPECT_EQ(lines_of(run.out).back(), "T=  -6.27 SECONDS");
}

TEST(Reservoirempty, FaultsStopTheRunAndKeepTheReport) {
  struct Case {
    const char* what;
    support::DataLines data;
    const char* out;
    const char* err;
  } cases[] = {
      {"L = 0", data_with(4, "0"),
       "\nEXAMPLE 3.11-14 EMPTYING OF RESERVOIR\n\n\nV0,H,HF,G,L= 8.02  35.52  20  32.2  0 \n",
       "reservoirempty: Division by zero\n"},
      {"V0 = 0", data_with(0, " 0"),
       "\nEXAMPLE 3.11-14 EMPTYING OF RESERVOIR\n\n\nV0,H,HF,G,L= 0  35.52  20  32.2  1000 \n",
       "reservoirempty: Division by zero\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome run = support::run(programs::reservoirempty, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.out);
  }
}

// The time to head 20 by Heun's scheme at a step of 0.002 s, a method other
// than the check's, the last step taken as linear (its own error is far
// below a microsecond at this step).
double fine_heun_time(const accurate::EmptyingReservoir& r) {
  accurate::Rates f = r.rates();
  accurate::State s{r.H, r.V0};
  const double dt = 0.002;
  double t = 0, before = 0;
  do {
    before = s[0];
    s = accurate::heun_step(f, t, s, dt);
    t += dt;
  } while (!(s[0] < 20));
  return t - (20 - s[0]) / (before - s[0]) * dt;
}

TEST(Reservoirempty, CheckOnTheBuiltInDataIsQuietAndOk) {
  support::Outcome run = support::execute("reservoirempty", "--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind(support::golden_report("reservoirempty"), 0), 0u);
  accurate::Row row = checked(support::data_of(programs::reservoirempty));
  EXPECT_TRUE(row.ok());
  EXPECT_EQ(accurate::shown(row.accurate.value(), "%.9g"), "165.677341");  // the figure of docs/accuracy.md
}

TEST(Reservoirempty, CheckAgreesWithAFinerRunOfAnotherMethod) {
  struct Case {
    const char* what;
    support::DataLines data;
    bool ok;
  } cases[] = {
      {"HF = 25", data_with(2, "25."), true},
      {"a longer pipe, L = 2000", data_with(4, "2000"), true},
      {"a higher head, H = 60", data_with(1, "60."), true},
      // The 5 s step is 1.6 relaxation times of the water column: Heun is
      // 2.4 s late, far beyond its rounding and digits.
      {"a shorter pipe, L = 500", data_with(4, "500"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accurate::Row row = checked(c.data);
    ASSERT_TRUE(row.accurate.has_value());
    EXPECT_NEAR(*row.accurate, fine_heun_time(reservoir_of(c.data)), 1e-6);
    EXPECT_EQ(row.ok(), c.ok) << row.reason;
  }
}

TEST(Reservoirempty, DataWarningsNameTheItem) {
  struct Case {
    support::DataLines data;
    std::vector<std::string> warnings;
  } cases[] = {
      {support::data_of(programs::reservoirempty), {}},
      {data_with(1, "19"), {"H = 19: the head starts at or below the end head 20"}},
      {data_with(1, "20"), {"H = 20: the head starts at or below the end head 20"}},
      {data_with(0, "-8"), {"V0 = -8: no flow out of the reservoir"}},
      {data_with(4, "0"), {"L = 0: the pipe has no length"}},
      {data_with(3, "-32.2"), {"G = -32.2: gravity must be positive"}},
      {data_with(2, ".5"), {"HF = 0.5: below the velocity head 0.9988 of V0, a negative pipe loss"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.at(0));
    EXPECT_EQ(accurate::reservoirempty_data(record_of(c.data)), c.warnings);
  }
  // An item that does not read as a number is recorded as NaN: the data
  // list reports it, the warnings say nothing of it.
  accurate::RunView unread = record_of(data_with(4, "0"));
  unread.items.back().decimal = unread.items.back().single = std::nan("");
  EXPECT_EQ(accurate::reservoirempty_data(unread), std::vector<std::string>{});
}

TEST(Reservoirempty, ResultsTheMethodCannotReachAreWarned) {
  struct Case {
    const char* data;
    std::vector<std::string> warnings;
  } cases[] = {
      {"8.02,35.52,20.,32.2,500\n",
       {"reservoirempty: warning: time T for the head to fall to 20 (s) printed 168.17, accurate 165.781, outside "
        "the method's bound 0.0069: the fixed 5 s step is 1.6 times (above 1.5) the water column's relaxation time L V0/(2 G HF) "
        "= 3.11 s: Heun cannot follow the velocity (2.39 s late)"}},
      // A pipe of 1 mm: the water column relaxes in 6 microseconds, so the
      // reference's steps would be far too many for the fall; none are taken.
      {"8.02,35.52,20.,32.2,1E-3\n",
       {"reservoirempty: warning: time T for the head to fall to 20 (s) printed 0.00, no accurate answer: the head "
        "takes at least 145 s to fall to 20, more than 4e6 RK4 steps of 1.6e-07 s, which the water column's "
        "relaxation time 6.2e-06 s allows"}},
      {"8.02,19,20.,32.2,1000\n",
       {"reservoirempty: warning: H = 19: the head starts at or below the end head 20",
        "reservoirempty: warning: time T for the head to fall to 20 (s) printed -12.60, no accurate answer: the head "
        "19 starts at or below the end head 20: it never falls to 20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("reservoirempty", "--data -", c.data);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.err), c.warnings);
  }
}

TEST(Reservoirempty, RecordedMarchEndsInTheStepThatPassesTwentyAndGivesThePrintedTime) {
  const console::Series& march = programs::reservoirempty.method.series[0];
  const console::Series& end = programs::reservoirempty.method.series[1];
  struct Case {
    const char* what;
    support::DataLines data;
    std::size_t steps;  // 0: not counted here
  } cases[] = {
      {"built-in data", support::data_of(programs::reservoirempty), 34},
      {"HF = 25", data_with(2, "25."), 0},
      {"H = 19.5, below 20 from the start", data_with(1, "19.5"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Recorded recording = support::recorded(programs::reservoirempty, c.data);
    ASSERT_EQ(recording.status, 0) << recording.err;
    std::vector<const console::RecordedRow*> steps, ends;
    for (const console::RecordedRow& row : recording.rows) {
      if (row.series == &march) steps.push_back(&row);
      if (row.series == &end) ends.push_back(&row);
    }
    // The start and every 5-second step; the head stays at 20 or above
    // until the last step, which takes it below.
    ASSERT_GE(steps.size(), 2u);
    if (c.steps > 0) {
      EXPECT_EQ(steps.size(), 1 + c.steps);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i]->values[0], 5.0f * static_cast<float>(i));
      if (i > 0 && i + 1 < steps.size()) {
        EXPECT_GE(steps[i]->values[1], 20);
      }
    }
    EXPECT_LT(steps.back()->values[1], 20);
    // One row for the line across the last step: its heads are that step's,
    // and its time is the one printed.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->values[1], steps[steps.size() - 2]->values[1]);
    EXPECT_EQ(ends[0]->values[2], steps.back()->values[1]);
    EXPECT_EQ("T=" + console::format_with(console::parse_template("####.##"), ends[0]->values[0]) + " SECONDS",
              recording.lines.back());
  }
}

}  // namespace
