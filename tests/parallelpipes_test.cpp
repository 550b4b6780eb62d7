// Three pipes in parallel sharing one head loss: exactly 15 bisection steps
// on its square root, from a bracket built from pipe 1 alone.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/models/parallelpipes.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

const std::string kHead =
    "\nEXAMPLE 6.5-2 SOLUTION OF PARALLEL PIPE PROBLEMS\n"
    "\nN,QQ,RH0,KVIS= 3  12  2  .00003 \n"
    "\nPA,ZA,ZB,6,II= 80  100  80  32.2  15 \n\n";

// The built-in problem in double precision.
models::Parallelpipes built_in_problem() { return models::Parallelpipes::from(support::data_of(programs::parallelpipes)); }

// A run of the built-in data with its series recorded, and its report.
struct Recorded {
  std::vector<console::RecordedRow> rows;
  std::vector<std::string> lines;
  std::vector<const console::RecordedRow*> of(const console::Series& series) const {
    std::vector<const console::RecordedRow*> found;
    for (const console::RecordedRow& row : rows)
      if (row.series == &series) found.push_back(&row);
    return found;
  }
};
Recorded recorded() {
  Recorded r;
  std::ostringstream out, err;
  console::Console console(console::DataList(programs::parallelpipes.data), out, support::fixed_clock, [] {});
  console.record_rows_to(&r.rows);
  EXPECT_EQ(console::run_program(programs::parallelpipes, console, err), 0);
  r.lines = lines_of(out.str());
  return r;
}

TEST(Parallelpipes, RecordedSeriesAreThePrintedValues) {
  Recorded r = recorded();
  const auto& series = programs::parallelpipes.series;
  ASSERT_EQ(series.size(), 2u);
  ASSERT_EQ(r.lines.size(), 16u);
  using console::free_format;
  // One recorded row per printed pipe line, in free format.
  std::vector<const console::RecordedRow*> pipes = r.of(series[1]);
  ASSERT_EQ(pipes.size(), 3u);
  for (std::size_t i = 0; i < pipes.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const std::vector<float>& v = pipes[i]->values;
    EXPECT_EQ(r.lines[11 + i], "I,HFF,Q=" + free_format(v[0]) + free_format(v[1]) + free_format(v[2]));
  }
  // Bisection of [0, SMAX] on the square root of the head loss: the first
  // midpoint SMAX/2, then each step moves by half the one before, down
  // after a total above QQ = 12, up otherwise; the printed head loss is the
  // square of one halving more.
  std::vector<const console::RecordedRow*> steps = r.of(series[0]);
  ASSERT_EQ(steps.size(), 15u);
  double smax = 2.0 * steps[0]->values[1];
  for (std::size_t k = 1; k < steps.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(steps[k]->values[0], static_cast<float>(k + 1));
    float move = steps[k]->values[1] - steps[k - 1]->values[1];
    EXPECT_NEAR(std::abs(move), smax / std::pow(2.0, k + 1), 1e-6);  // the midpoints are singles near 4.5
    EXPECT_EQ(move < 0, steps[k - 1]->values[2] - 12 > 0);
  }
  const std::vector<float>& last = steps.back()->values;
  EXPECT_NEAR(std::sqrt(pipes[0]->values[1]), last[1], smax / std::pow(2.0, 16) + 1e-6);
}

TEST(Parallelpipes, DischargesShareOneHeadLossAndSumToTheTotal) {
  std::vector<std::string> lines = lines_of(support::run(programs::parallelpipes).out);
  ASSERT_EQ(lines.size(), 16u);
  models::Parallelpipes pr = built_in_problem();
  double root = pr.root();
  // 15 halvings of [0, sqrt(HF1)]; the result is the midpoint of the final
  // bracket, within delta of the root.
  double delta = pr.smax() / std::pow(2.0, 16);

  std::vector<double> first = numbers_in(lines[11]);
  ASSERT_EQ(first.size(), 3u);
  double hff = first[1];
  // HFF to 7 digits: 5E-06, about 6E-07 in its square root.
  EXPECT_NEAR(std::sqrt(hff), root, delta + 1e-6);
  double sum = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    std::vector<double> row = numbers_in(lines[11 + i]);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], i + 1);
    EXPECT_EQ(row[1], hff);  // one head loss for every pipe
    // The discharge at a square root within delta of the root, to 7 digits.
    double lo = pr.q(i, root - delta), hi = pr.q(i, root + delta);
    EXPECT_GE(row[2], lo - 2e-6);
    EXPECT_LE(row[2], hi + 2e-6);
    sum += row[2];
  }
  double allowed = std::max(pr.QQ - pr.total(root - delta), pr.total(root + delta) - pr.QQ);
  EXPECT_NEAR(sum, pr.QQ, allowed + 6e-6);

  // PB from the energy balance, to 3 decimals plus the head loss's tolerance.
  std::vector<double> pb = numbers_in(lines[15]);
  ASSERT_EQ(pb.size(), 1u);
  double per_foot = pr.RH0 * pr.G / 144;
  EXPECT_NEAR(pb[0], pr.pb(root * root), 0.0005 + per_foot * 2 * root * (delta + 1e-6));
}

TEST(Parallelpipes, ARootAboveTheBracketPinsTheResultToItsUpperEnd) {
  // One rough pipe (f about 0.038, not 0.02): its true head loss lies above
  // HF1, every step raises SMIN, and HFF ends just below HF1.
  support::DataLines data = support::with_item(
      support::first_items(support::with_item(support::data_of(programs::parallelpipes), 0, 0, " 1"), 9 + 3), 1, 2,
      ".01");
  support::Run run = support::run(programs::parallelpipes, data);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 12u);
  std::vector<double> row = numbers_in(lines[9]);
  ASSERT_EQ(row.size(), 3u);
  models::Parallelpipes pr = models::Parallelpipes::from(data);
  double pinned = pr.smax() * (1 - std::pow(2.0, -16));
  // HFF to 7 printed digits (5e-5 here), and the single roundings of SF and
  // HFF (about 1e-5 each).
  EXPECT_NEAR(row[1], pinned * pinned, 5e-5 + 2e-5);
  EXPECT_LT(row[2], 0.8 * pr.QQ);  // carries far less than QQ
}

TEST(Parallelpipes, FaultsStopTheRunAndKeepTheOutput) {
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven.append(i ? "," : " ").append("3000.,1.,.001");
  const support::DataLines first_line = support::first_items(support::data_of(programs::parallelpipes), 9);
  struct Case {
    const char* what;
    std::vector<std::string> data;
    std::string err;
  } cases[] = {
      {"N = 11", {support::with_item(first_line, 0, 0, " 11")[0], eleven},
       "parallelpipes: Subscript out of range (subscript 11)\n"},
      {"the pipe line missing", first_line, "parallelpipes: Out of DATA (reading L of pipe 1, line 1)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Run run = support::run(programs::parallelpipes, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    std::string head = kHead;
    if (c.data[0][2] == '1') head.replace(head.find("= 3 "), 4, "= 11 ");
    EXPECT_EQ(run.out, head);  // all pipes are read before any is echoed
  }
}

}  // namespace
