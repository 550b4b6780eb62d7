// Time for a reservoir emptying through a long pipe to fall to a head of 20.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/reservoirempty.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in data with item `item` replaced by `text`.
support::DataLines data_with(std::size_t item, const std::string& text) {
  return support::with_item(support::data_of(programs::reservoirempty), 0, item, text);
}

double printed_time(const support::Run& run) {
  std::string line = lines_of(run.out).back();
  EXPECT_EQ(line.rfind("T=", 0), 0u);
  return numbers_in(line.substr(2)).at(0);
}

TEST(Reservoirempty, TimeToHeadTwentyMatchesAnAccurateIntegration) {
  // The built-in HF, 20 (165.67735 s); HF changes the pipe loss, not the end head 20.
  for (const char* hf : {"20.", "25.", "15."}) {
    SCOPED_TRACE(hf);
    support::DataLines data = data_with(2, hf);
    support::Run run = support::run(programs::reservoirempty, data);
    ASSERT_EQ(run.status, 0);
    // The accurate time, by the classical fourth-order scheme in steps of 0.01 s.
    double t = printed_time(run), exact = models::Reservoirempty::from(data).rk4_time(0.01);
    // Heun at 5 s is 0.02 to 0.04 s late on these (halving the step cuts that
    // to a sixth); two decimals printed.
    EXPECT_NEAR(t, exact, 0.05 + 0.005);
    // The interpolated time lies within the last 5-second step, the one in
    // which the head really falls through 20.
    EXPECT_EQ(std::floor(t / 5), std::floor(exact / 5));
  }
  EXPECT_NEAR(models::Reservoirempty::from(support::data_of(programs::reservoirempty)).rk4_time(0.01), 165.67735,
              1e-5);
}

TEST(Reservoirempty, HeadAlreadyBelowTwentyTakesOneStepAndLooksBack) {
  // One step from 19.5, then the line through the two heads of that step
  // reaches 20 before the start: T = 5 (H0 - 20) / (H0 - H(5)) < 0.
  support::DataLines data = data_with(1, "19.5");
  support::Run run = support::run(programs::reservoirempty, data);
  ASSERT_EQ(run.status, 0);
  double t = printed_time(run);
  const models::Reservoirempty res = models::Reservoirempty::from(data);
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
    support::Run run = support::run(programs::reservoirempty, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(Reservoirempty, RecordedMarchEndsInTheStepThatPassesTwentyAndGivesThePrintedTime) {
  const console::Series& march = programs::reservoirempty.series[0];
  const console::Series& end = programs::reservoirempty.series[1];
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
    console::Recording recording;
    std::ostringstream out, err;
    std::vector<console::DataLine> lines;
    for (const std::string& text : c.data) lines.push_back({text, static_cast<int>(lines.size()) + 1});
    console::Console console(console::DataList(std::move(lines), "DATA"), out, support::fixed_clock, [] {});
    console.record_rows_to(&recording.rows);
    ASSERT_EQ(console::run_program(programs::reservoirempty, console, err), 0) << err.str();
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
              lines_of(out.str()).back());
  }
}

}  // namespace
