// Three pipes in parallel sharing one head loss: exactly 15 bisection steps
// on its square root, from a bracket built from pipe 1 alone.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "accurate/parallelpipes.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// A run's data items and key results, as the console records them for the check.
accurate::RunView recorded(const std::vector<std::string>& data_lines) { return support::view_of(programs::parallelpipes, data_lines); }

const std::string kHead =
    "\nEXAMPLE 6.5-2 SOLUTION OF PARALLEL PIPE PROBLEMS\n"
    "\nN,QQ,RH0,KVIS= 3  12  2  .00003 \n"
    "\nPA,ZA,ZB,6,II= 80  100  80  32.2  15 \n\n";

// The built-in problem in double precision.
accurate::ParallelPipes built_in_problem() {
  return accurate::ParallelPipes::from(recorded(support::data_of(programs::parallelpipes)));
}

TEST(Parallelpipes, RecordedSeriesAreThePrintedValues) {
  support::Recorded r = support::recorded(programs::parallelpipes);
  const auto& series = programs::parallelpipes.method.series;
  ASSERT_EQ(series.size(), 2u);
  ASSERT_EQ(r.lines.size(), 16u);
  using console::free_format;
  // The main series is the pipe table: one row per pipe, its echoed line
  // and its printed head loss and discharge, in free format.
  std::vector<const console::RecordedRow*> pipes = r.of(series[0]);
  ASSERT_EQ(pipes.size(), 3u);
  // The echoed items after each label's "=".
  std::vector<double> fluid = numbers_in(r.lines[3].substr(r.lines[3].find('=')));  // N, QQ, RH0, KVIS
  std::vector<double> ends = numbers_in(r.lines[5].substr(r.lines[5].find('=')));   // PA, ZA, ZB, G, II
  ASSERT_EQ(fluid.size(), 4u);
  ASSERT_EQ(ends.size(), 5u);
  for (std::size_t i = 0; i < pipes.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const std::vector<float>& v = pipes[i]->values;
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(r.lines[7 + i], "I,L,D,EPS=" + free_format(v[0]) + free_format(v[1]) + free_format(v[2]) + free_format(v[3]));
    EXPECT_EQ(r.lines[11 + i], "I,HFF,Q=" + free_format(v[0]) + free_format(v[4]) + free_format(v[5]));
    // Every pipe loses the printed HFF (7 digits) from A to B.
    EXPECT_TRUE(support::pipe_columns(v, 5, v[2], v[1], v[3], numbers_in(r.lines[11 + i]).at(1), 1e-5, ends[3],
                                      fluid[3], 1e-3));
  }
  // Bisection of [0, SMAX] on the square root of the head loss: the first
  // midpoint SMAX/2, then each step moves by half the one before, down
  // after a total above QQ = 12, up otherwise; the printed head loss is the
  // square of one halving more.
  std::vector<const console::RecordedRow*> steps = r.of(series[1]);
  ASSERT_EQ(steps.size(), 15u);
  double smax = 2.0 * steps[0]->values[1];
  // The midpoints are singles near 4.5.
  EXPECT_TRUE(
      support::halves_each_step(steps, smax, 1e-6, [](const std::vector<float>& before) { return !(before[2] - 12 > 0); }));
  const std::vector<float>& last = steps.back()->values;
  EXPECT_NEAR(std::sqrt(pipes[0]->values[4]), last[1], smax / std::pow(2.0, 16) + 1e-6);
}

// Where a pipe's quantity has no value its CSV field is empty and the run
// goes on: a pipe too thin to carry a discharge the singles can hold has
// V = 0, RE = 0 and no friction factor; a kinematic viscosity of 0 leaves
// no Reynolds number.
TEST(Parallelpipes, CsvLeavesEmptyTheFieldsAPipeCannotGive) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> fields;  // V, F, RE of pipes 1 to 3, "*" for any number
  } cases[] = {
      {"pipe 3 of diameter 1E-20",
       " 3, 12.,2.,  .00003,  80.,100.,80.,32.2, 15\n 3000.,1.,.001,2000.,.6667,.0001,4000.,1E-20,.0008\n",
       {"*", "*", "*", "*", "*", "*", "0", "", "0"}},
      {"KVIS = 0",
       " 3, 12.,2.,  0,  80.,100.,80.,32.2, 15\n 3000.,1.,.001,2000.,.6667,.0001,4000.,1.3333,.0008\n",
       {"*", "*", "", "*", "*", "", "*", "*", ""}},
  };
  constexpr std::size_t kColumns[] = {6, 8, 9};  // V, F, RE of I, L, D, EPS, HFF, Q, V, HF, F, RE
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::Outcome run = support::execute("parallelpipes", "--data - --csv -", c.data);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> rows = lines_of(run.out);
    ASSERT_EQ(rows.size(), 4u) << run.out;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i]);
      std::vector<std::string> fields;
      // A comma after the row ends its last field, empty or not.
      std::istringstream row(rows[i].substr(0, rows[i].find('\r')) + ",");
      // Every field of the row once.
      for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
      ASSERT_EQ(fields.size(), 10u);
      for (std::size_t k = 0; k < 3; ++k) {
        const std::string& wanted = c.fields[3 * (i - 1) + k];
        const std::string& got = fields[kColumns[k]];
        if (wanted == "*") {
          EXPECT_TRUE(!got.empty() && std::isfinite(std::strtod(got.c_str(), nullptr))) << got;
        } else {
          EXPECT_EQ(got, wanted) << "column " << kColumns[k];
        }
      }
    }
  }
}

TEST(Parallelpipes, DischargesShareOneHeadLossAndSumToTheTotal) {
  std::vector<std::string> lines = lines_of(support::run(programs::parallelpipes).out);
  ASSERT_EQ(lines.size(), 16u);
  accurate::ParallelPipes pr = built_in_problem();
  double root = pr.root().value();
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
  support::Outcome run = support::run(programs::parallelpipes, data);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 12u);
  std::vector<double> row = numbers_in(lines[9]);
  ASSERT_EQ(row.size(), 3u);
  accurate::RunView recorded_run = recorded(data);
  accurate::ParallelPipes pr = accurate::ParallelPipes::from(recorded_run);
  double pinned = pr.smax() * (1 - std::pow(2.0, -16));
  // HFF to 7 printed digits (5e-5 here), and the single roundings of SF and
  // HFF (about 1e-5 each).
  EXPECT_NEAR(row[1], pinned * pinned, 5e-5 + 2e-5);
  EXPECT_LT(row[2], 0.8 * pr.QQ);  // carries far less than QQ
  // The check finds the head loss above the bracket: OUTSIDE, and says why.
  std::vector<accurate::Row> rows = accurate::parallelpipes(recorded_run);
  ASSERT_FALSE(rows.empty());
  EXPECT_FALSE(rows[0].ok());
  EXPECT_GT(*rows[0].accurate, pr.smax() * pr.smax());
  EXPECT_NE(rows[0].reason.find("lies above the bracket's top HF1"), std::string::npos) << rows[0].reason;
}

TEST(Parallelpipes, EveryRowOfAHeadLossAboveTheBracketSaysSo) {
  struct Case {
    const char* what;
    support::DataLines data;
  } cases[] = {
      {"one rough pipe",
       support::with_item(
           support::first_items(support::with_item(support::data_of(programs::parallelpipes), 0, 0, " 1"), 9 + 3), 1,
           2, ".01")},
      // Pipe 1 of diameter 4 sets a top HF1 = 0.1668 below the loss 0.1782.
      {"a wide pipe 1", {"3,12.,2.,.00003,80.,100.,80.,32.2,15,3000.,4.,.001,2000.,.6667,.0001,4000.,1.3333,.0008"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<accurate::Row> rows = accurate::parallelpipes(recorded(c.data));
    ASSERT_EQ(rows.size(), 4u);
    for (const accurate::Row& row : rows) {
      SCOPED_TRACE(row.quantity);
      EXPECT_FALSE(row.ok());
      EXPECT_NE(row.reason.find("lies above the bracket's top HF1 = "), std::string::npos) << row.reason;
    }
  }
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
    support::Outcome run = support::run(programs::parallelpipes, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    std::string head = kHead;
    if (c.data[0][2] == '1') head.replace(head.find("= 3 "), 4, "= 11 ");
    EXPECT_EQ(run.out, head);  // all pipes are read before any is echoed
  }
}

TEST(Parallelpipes, CheckOfTheParallelPipeRowsIsOkAtTheDocumentedFigures) {
  // The accurate figures, as first computed for the accuracy report.
  EXPECT_TRUE(support::checks_ok_at("parallelpipes", {"20.6860428", "6.71284637", "79.6931864", "20.6861302"}));
}

TEST(Parallelpipes, AccurateHeadLossCarriesTheTotalOnOtherPipes) {
  struct Case {
    const char* what;
    std::vector<std::string> data;
  } cases[] = {
      // Two equal pipes: each carries half, so the loss is that of one pipe
      // carrying QQ/2, in closed form by the discharge relation's inverse.
      {"two equal pipes", {"2,10.,1.94,1E-5,60.,50.,40.,32.2,20", "1500.,.8,.0005,1500.,.8,.0005"}},
      {"four pipes, metric", {"4,2.,1000.,1E-6,300.,20.,10.,9.806,18",
                              "800.,.5,.0002,1200.,.6,.0003,600.,.4,.0001,1000.,.45,.0004"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accurate::RunView run = recorded(c.data);
    std::vector<accurate::Row> rows = accurate::parallelpipes(run);
    ASSERT_EQ(rows.size(), 4u);
    for (const accurate::Row& row : rows) {
      SCOPED_TRACE(row.quantity);
      EXPECT_TRUE(row.ok()) << row.printed << " against " << row.accurate.value_or(NAN) << ": " << row.reason;
    }
    accurate::ParallelPipes pr = accurate::ParallelPipes::from(run);
    double hff = *rows[0].accurate, hff_cw = *rows[3].accurate;
    accurate::ParallelPipes cw = pr;
    cw.colebrook = true;
    // Continuity: the pipes at the one head loss carry the total.
    EXPECT_NEAR(pr.total(std::sqrt(hff)), pr.QQ, 1e-9 * pr.QQ);
    EXPECT_NEAR(cw.total(std::sqrt(hff_cw)), pr.QQ, 1e-9 * pr.QQ);
    // The energy balance from A to B.
    EXPECT_NEAR(*rows[2].accurate, (pr.ZA - pr.ZB - hff) * pr.RH0 * pr.G / 144 + pr.PA, 1e-9);
    if (pr.N == 2) {
      EXPECT_NEAR(accurate::pipe_flow::discharge(pr.pipe[0], pr.G, pr.KVIS, hff), pr.QQ / 2, 1e-9);
      EXPECT_NEAR(*rows[1].accurate, pr.QQ / 2, 1e-9);
    }
  }
}

TEST(Parallelpipes, TheColebrookWhiteComparisonIsOkOrOutsideByItsBoundAlone) {
  // Five halvings leave the head loss 6.6 % off: the method's own row is
  // COARSE, but the comparison of two models is judged by its bound alone.
  // The Colebrook-White head loss that carries QQ = 12 through the three
  // pipes, by mpmath's findroot at 30 digits on the closed-form
  // Colebrook-White discharge, the data as the program holds them.
  support::Outcome run =
      support::run(programs::parallelpipes, support::with_item(support::data_of(programs::parallelpipes), 0, 8, "5"));
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.rows.size(), 4u);
  EXPECT_EQ(run.rows[0].status, accurate::Status::Coarse);
  const accurate::Row& cw = run.rows[3];
  EXPECT_EQ(cw.quantity, "head loss HFF, Colebrook-White");
  EXPECT_TRUE(cw.comparison);
  EXPECT_EQ(cw.status, accurate::Status::Ok) << cw.reason;
  EXPECT_NEAR(*cw.accurate, 20.686130235110165, 1e-8);
}

TEST(Parallelpipes, DataWarningsNameTheParallelPipeItem) {
  const std::string pipe = "3000.,1.,.001";
  struct Case {
    std::string data;
    const char* warning;
  } cases[] = {
      {"0,12.,2.,.00003,80.,100.,80.,32.2,15", "N = 0: no pipes to carry the discharge"},
      {"1,-12.,2.,.00003,80.,100.,80.,32.2,15\n" + pipe, "QQ = -12: no total discharge to share"},
      {"1,12.,0,.00003,80.,100.,80.,32.2,15\n" + pipe, "RH0 = 0: the density must be positive"},
      {"1,12.,2.,0,80.,100.,80.,32.2,15\n" + pipe, "KVIS = 0: the kinematic viscosity must be positive"},
      {"1,12.,2.,.00003,80.,100.,80.,-32.2,15\n" + pipe, "G = -32.2: gravity must be positive"},
      {"1,12.,2.,.00003,80.,100.,80.,32.2,15\n-3000.,1.,.001", "pipe 1: L = -3000: a pipe needs a positive length"},
      {"2,12.,2.,.00003,80.,100.,80.,32.2,15\n" + pipe + ",2000.,0,.0001", "pipe 2: D = 0: a pipe needs a positive diameter"},
      {"1,12.,2.,.00003,80.,100.,80.,32.2,15\n3000.,1.,-.001", "pipe 1: EPS = -0.001: a negative roughness"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    support::Outcome run = support::execute("parallelpipes", "--data -", c.data + "\n");
    ASSERT_FALSE(lines_of(run.err).empty());
    EXPECT_EQ(lines_of(run.err).at(0), std::string("parallelpipes: warning: ") + c.warning);
  }
}

}  // namespace
