// Three reservoirs at a common junction: exactly 15 bisection steps on the
// junction elevation, from the bracket [min(1, lowest Z), max(-1, highest Z)].
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "accurate/junctionreservoirs.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// A run's data items and key results, as the console records them for the check.
accurate::RunView recorded(const std::vector<std::string>& data_lines) { return support::view_of(programs::junctionreservoirs, data_lines); }

TEST(Junctionreservoirs, RecordedSeriesAreThePrintedValues) {
  support::Recorded r = support::recorded(programs::junctionreservoirs);
  const auto& series = programs::junctionreservoirs.method.series;
  ASSERT_EQ(series.size(), 2u);
  ASSERT_EQ(r.lines.size(), 11u);
  // The main series is the pipe table: each row the pipe's echoed line and
  // its field of the discharge line, "Q(", I, ")=" and " ###.### ".
  using console::free_format;
  std::vector<const console::RecordedRow*> pipes = r.of(series[0]);
  ASSERT_EQ(pipes.size(), 3u);
  std::vector<double> echo = numbers_in(r.lines[3]);  // N, G, KVIS, II
  ASSERT_EQ(echo.size(), 4u);
  double hj = numbers_in(r.lines[7]).at(0);
  std::string fields;
  for (std::size_t i = 0; i < pipes.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const std::vector<float>& v = pipes[i]->values;
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(r.lines[4 + i], "L,D,EP,Z=" + free_format(v[1]) + free_format(v[2]) + free_format(v[3]) + free_format(v[4]));
    fields += "Q(" + free_format(v[0]) + ")=" + console::format_with(console::parse_template(" ###.### "), v[5]);
    // The head loss Z - HJ at the printed elevation (7 digits), signed as Q.
    EXPECT_TRUE(support::pipe_columns(v, 5, v[2], v[1], v[3], v[4] - hj, 1e-5, echo[1], echo[2], 1e-3));
  }
  EXPECT_EQ(r.lines[10], fields);
  // The printed elevation is the last midpoint; bisection of [1, 30]: the
  // first midpoint 15.5, then each step moves by half the one before, up
  // after a net inflow (S > 0), down otherwise.
  std::vector<const console::RecordedRow*> steps = r.of(series[1]);
  ASSERT_EQ(steps.size(), 15u);
  EXPECT_EQ(r.lines[7], "ELEVATION OF JUNCTION IS " + console::free_format(steps.back()->values[1]));
  EXPECT_EQ(steps[0]->values[1], 15.5f);
  // The midpoints are singles near 25.
  EXPECT_TRUE(support::halves_each_step(steps, 29, 2e-6, [](const std::vector<float>& before) { return before[2] > 0; }));
}

TEST(Junctionreservoirs, PrintedDischargesBalanceAtThePrintedElevation) {
  std::vector<std::string> lines = lines_of(support::run(programs::junctionreservoirs).out);
  ASSERT_EQ(lines.size(), 11u);
  const auto pr = accurate::JunctionReservoirs::from(recorded(support::data_of(programs::junctionreservoirs)));
  double root = pr.junction();
  EXPECT_NEAR(root, 24.880717, 5e-7);  // the accurate solution of the explicit relations

  ASSERT_EQ(lines[7].rfind("ELEVATION OF JUNCTION IS ", 0), 0u);
  double hj = numbers_in(lines[7]).at(0);
  // 15 steps from [1, 30]: the last midpoint lies within w of the root; the
  // elevation is printed to 7 digits (5E-06).
  double w = (30.0 - 1.0) / std::pow(2.0, 15);
  EXPECT_NEAR(hj, root, w + 5e-6);

  std::vector<double> q = numbers_in(lines[10]);  // 1, Q(1), 2, Q(2), 3, Q(3)
  ASSERT_EQ(q.size(), 6u);
  double printed_sum = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(q[2 * i], i + 1);
    // The inflow at the printed elevation, to the template's 3 decimals.
    EXPECT_NEAR(q[2 * i + 1], pr.inflow(i, hj), 0.0005 + 1e-6);
    printed_sum += q[2 * i + 1];
  }
  double allowed = std::max(std::abs(pr.sum(root - w)), std::abs(pr.sum(root + w)));
  EXPECT_LE(std::abs(printed_sum), 3 * 0.0005 + allowed);
}

TEST(Junctionreservoirs, BisectionTakesFifteenStepsWhateverIIHolds) {
  std::vector<std::string> built_in = lines_of(support::run(programs::junctionreservoirs).out);
  support::Outcome run = support::run(programs::junctionreservoirs,
                                  support::with_item(support::data_of(programs::junctionreservoirs), 0, 3, "1"));
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), built_in.size());
  EXPECT_EQ(lines[3], "N,G,KVIS,II= 3  9.806  1.007E-06  1 ");
  for (std::size_t k = 4; k < lines.size(); ++k) EXPECT_EQ(lines[k], built_in[k]);
}

TEST(Junctionreservoirs, FaultsStopTheRunAndKeepTheOutput) {
  const support::DataLines data = support::data_of(programs::junctionreservoirs);
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven.append(i ? "," : " ").append("1000.,.6,.0006,9.");
  struct Case {
    const char* what;
    std::vector<std::string> data;
    std::string err;
    std::size_t lines;  // lines printed before the fault
    std::string last;   // the last of them
  } cases[] = {
      // The first midpoint (30 + 1)/2 = 15.5 is reservoir 2's level.
      // The first two pipes, the second reservoir at 15.5.
      {"junction exactly at a reservoir",
       support::with_item(support::first_items(support::with_item(data, 0, 0, " 2"), 4 + 8), 1, 7, "15.5"),
       "junctionreservoirs: Division by zero\n", 6, "L,D,EP,Z= 600  .45  .0009  15.5 "},
      {"N = 11", {support::with_item(data, 0, 0, " 11")[0], eleven},
       "junctionreservoirs: Subscript out of range (subscript 11)\n", 14, "L,D,EP,Z= 1000  .6  .0006  9 "},
      {"the third pipe missing", support::first_items(data, 4 + 8), "junctionreservoirs: Out of DATA (reading L of pipe 3, line 2)\n", 6,
       "L,D,EP,Z= 600  .45  .0009  18 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(support::stopped_with(support::run(programs::junctionreservoirs, c.data), c.err, c.lines, c.last));
  }
}

TEST(Junctionreservoirs, CheckOfTheJunctionRowsIsOkAtTheDocumentedFigures) {
  // The accurate figures, as first computed for the accuracy report.
  EXPECT_TRUE(support::checks_ok_at("junctionreservoirs", {"24.8807165", "1.19797105", "24.8813297"}));
}

TEST(Junctionreservoirs, AccurateJunctionBalancesOtherNetworks) {
  struct Case {
    const char* what;
    std::vector<std::string> data;
    double symmetric;     // the junction's level where two equal pipes meet halfway; NaN otherwise
    const char* reason;   // a phrase the elevation's reason holds
  } cases[] = {
      {"two equal pipes", {"2,9.806,1E-6,15", "1000.,.5,.0003,40.,1000.,.5,.0003,10."}, 25, "15 halvings of [1, 40]"},
      {"four reservoirs", {"4,9.806,1E-6,15", "2000.,.8,.0002,50.,800.,.4,.0005,35.,1500.,.6,.0004,20.,500.,.3,.0001,5."},
       NAN, "decimals are right"},
      {"high reservoirs, a long bracket", {"3,9.806,1E-6,15", "3000.,1.,.0002,1003.,600.,.45,.0009,1001.,1000.,.6,.0006,1000."},
       NAN, "only 1-2 digits of it are right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accurate::RunView run = recorded(c.data);
    std::vector<accurate::Row> rows = accurate::junctionreservoirs(run);
    ASSERT_EQ(rows.size(), 3u);
    for (const accurate::Row& row : rows) {
      SCOPED_TRACE(row.quantity);
      EXPECT_TRUE(row.ok()) << row.printed << " against " << row.accurate.value_or(NAN) << ": " << row.reason;
    }
    EXPECT_NE(rows[0].reason.find(c.reason), std::string::npos) << rows[0].reason;
    accurate::JunctionReservoirs pr = accurate::JunctionReservoirs::from(run);
    // Continuity: the discharges into the junction sum to nothing, by the
    // explicit relation and by Colebrook-White, against the largest of them.
    accurate::JunctionReservoirs cw = pr;
    cw.colebrook = true;
    double largest = 0;
    for (int i = 0; i < pr.N; ++i) largest = std::max(largest, std::abs(pr.inflow(i, *rows[0].accurate)));
    EXPECT_NEAR(pr.sum(*rows[0].accurate), 0, 1e-9 * largest);
    EXPECT_NEAR(cw.sum(*rows[2].accurate), 0, 1e-9 * largest);
    if (!std::isnan(c.symmetric)) {
      EXPECT_NEAR(*rows[0].accurate, c.symmetric, 1e-9);
      EXPECT_NEAR(*rows[2].accurate, c.symmetric, 1e-9);
    }
  }
}

TEST(Junctionreservoirs, ALaminarNetworkIsCalledSoFromItsLaminarSolution) {
  // Small pipes of a viscous fluid: solved with f = 64/Re each discharge is
  // c_i (Z_i - HJ), c_i = pi G D^4/(128 KVIS L), so HJ = sum c_i Z_i/sum c_i
  // = 2.204224267573417 and pipe 1, the fastest, runs at Re = 63.6 (closed
  // form by mpmath at 30 digits with the data as the program holds them).
  accurate::RunView run = recorded({"3,9.81,1E-4,15", "40.,.04,.00001,3.5,60.,.05,.00001,2.,50.,.04,.00001,1."});
  accurate::JunctionReservoirs laminar = accurate::JunctionReservoirs::from(run);
  laminar.laminar = true;
  EXPECT_NEAR(laminar.junction(), 2.204224267573417, 1e-12);
  std::vector<accurate::Row> rows = accurate::junctionreservoirs(run);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[2].accurate.has_value());
  EXPECT_NE(rows[2].reason.find("pipe 1 runs at Re = 63.6 with f = 64/Re: the flow is laminar (below 2000)"),
            std::string::npos)
      << rows[2].reason;
}

TEST(Junctionreservoirs, DataWarningsNameTheReservoirOrPipeItem) {
  struct Case {
    std::string data;
    const char* warning;
  } cases[] = {
      {"0,9.806,1E-6,15", "N = 0: no reservoirs to join"},
      {"1,-9.806,1E-6,15\n1000.,.5,.0003,40.", "G = -9.806: gravity must be positive"},
      {"1,9.806,0,15\n1000.,.5,.0003,40.", "KVIS = 0: the kinematic viscosity must be positive"},
      {"2,9.806,1E-6,15\n1000.,.5,.0003,40.,-1000.,.5,.0003,10.", "pipe 2: L = -1000: a pipe needs a positive length"},
      {"1,9.806,1E-6,15\n1000.,0,.0003,40.", "pipe 1: D = 0: a pipe needs a positive diameter"},
      {"1,9.806,1E-6,15\n1000.,.5,-.0003,40.", "pipe 1: EP = -0.0003: a negative roughness"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    support::Outcome run = support::execute("junctionreservoirs", "--data -", c.data + "\n");
    ASSERT_FALSE(lines_of(run.err).empty());
    EXPECT_EQ(lines_of(run.err).at(0), std::string("junctionreservoirs: warning: ") + c.warning);
  }
}

}  // namespace
