// Pump line and four reservoir pipes at a junction: bracket search in steps
// of DQQ, then exactly II bisection steps on the pump discharge.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "accurate/pumpjunction.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// A run's data items and key results, as the console records them for the check.
accurate::RunView recorded(const std::vector<std::string>& data_lines) { return support::view_of(programs::pumpjunction, data_lines); }

const std::string kTitle =
    "EXAMPLE 11.10  PUMP-RESERVOIR SYSTEM. SUBSCRIPT O REFERS\n"
    "TO SUCTION RESERVOIR AND PUMP LINE TO JUNCTION\n\n\n";
const std::string kEcho =
    "N, G, KVIS, II, DQQ= 4  9.806  .000001  20  8 \n"
    "A0, A1, A2, A3= 100 -.2 -.03 -.007 \n"
    "I, Z, L, D, EP= 0  0  10000  4.5  .00006 \n"
    "I, Z, L, D, EP= 1  12  2000  2  .00005 \n"
    "I, Z, L, D, EP= 2  18  2500  2.5  .00008 \n"
    "I, Z, L, D, EP= 3  23  1800  2.2  .00005 \n"
    "I, Z, L, D, EP= 4  25  2000  2.3  .00009 \n";
const std::string kCheckValve = "CHECK VALVE STAYS CLOSED.USE PROGRAM PROB. 11.60\n";

// The built-in data with item `item` of line `line` replaced by `text`.
support::DataLines data_with(std::size_t line, std::size_t item, const std::string& text) {
  return support::with_item(support::data_of(programs::pumpjunction), line, item, text);
}

// The built-in system in double precision: pipe 0 is the pump line.
accurate::PumpJunction built_in_system() {
  return accurate::PumpJunction::from(recorded(support::data_of(programs::pumpjunction)));
}

TEST(Pumpjunction, PrintedResultSolvesTheJunctionBalance) {
  std::vector<std::string> lines = lines_of(support::run(programs::pumpjunction).out);
  ASSERT_EQ(lines.size(), 16u);
  std::vector<double> bracket = numbers_in(lines[11]);  // QQ, HJ, S, QMIN, QMAX
  std::vector<double> sum = numbers_in(lines[13]);      // S, HJ
  std::vector<double> q = numbers_in(lines[15]);        // Q(0) .. Q(4)
  ASSERT_EQ(bracket.size(), 5u);
  ASSERT_EQ(sum.size(), 2u);
  ASSERT_EQ(q.size(), 5u);

  accurate::PumpJunction sys = built_in_system();
  double qmin = bracket[3], qmax = bracket[4];
  double root = sys.pump_discharge(qmax).value();
  // The accurate solution of the explicit relations.
  EXPECT_NEAR(root, 20.325411, 5e-7);
  EXPECT_NEAR(sys.head(root), 22.970246, 5e-7);

  // 20 halvings of [QMIN, QMAX]: the last midpoint lies within w of the root.
  double w = (qmax - qmin) / std::pow(2.0, 20);
  EXPECT_NEAR(q[0], root, w + 0.0005);  // plus the template's rounding
  // The pump discharge that gives the printed head (7 digits: 6E-06 with the
  // single rounding, about 6E-07 in discharge) is that midpoint.
  double hj = sum[1];
  double q0 = accurate::find_root([&](double x) { return sys.head(x) - hj; }, qmin, qmax);
  EXPECT_NEAR(q0, root, w + 1e-6);
  // The printed sum is the balance at the last midpoint: no larger than the
  // balance at w from the root.
  double allowed = std::max(std::abs(sys.balance(root - w)), std::abs(sys.balance(root + w)));
  EXPECT_LE(std::abs(sum[0]), allowed);
  // And it is the balance at the discharge of the printed head, give or take
  // the balance's slope times that discharge's 1E-06 (plus single roundings).
  double slope = (sys.balance(root + w) - sys.balance(root - w)) / (2 * w);
  EXPECT_NEAR(sum[0], sys.balance(q0), slope * 1e-6 + 1e-5);

  // Each reservoir pipe's printed discharge is its inflow at the printed head,
  // to the template's 3 decimals (the head's 6E-06 moves them by less than 1E-04).
  double printed_sum = q[0];
  for (int j = 1; j <= 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(q[j], sys.inflow(j, hj), 0.0005 + 1e-4);
    printed_sum += q[j];
  }
  // So the printed discharges balance within their rounding and the sum.
  EXPECT_LE(std::abs(printed_sum), 5 * 0.0005 + allowed);
}

TEST(Pumpjunction, RecordedSeriesAreThePrintedValues) {
  support::Recorded r = support::recorded(programs::pumpjunction);
  const auto& series = programs::pumpjunction.method.series;
  ASSERT_EQ(series.size(), 3u);
  ASSERT_EQ(r.lines.size(), 16u);
  using console::free_format;
  // The main series is the pipe table: each row the pipe's echoed line and
  // its field of the discharge line, in order.
  std::vector<const console::RecordedRow*> pipes = r.of(series[0]);
  ASSERT_EQ(pipes.size(), 5u);
  // The echoed items after each label's "=".
  std::vector<double> echo = numbers_in(r.lines[4].substr(r.lines[4].find('=')));  // N, G, KVIS, II, DQQ
  std::vector<double> pump = numbers_in(r.lines[5].substr(r.lines[5].find('=')));  // A0 to A3
  ASSERT_EQ(echo.size(), 5u);
  ASSERT_EQ(pump.size(), 4u);
  std::string fields = "Q(I)=";
  for (std::size_t i = 0; i < pipes.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<float>& v = pipes[i]->values;
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(r.lines[6 + i], "I, Z, L, D, EP=" + free_format(v[0]) + free_format(v[1]) + free_format(v[2]) +
                                  free_format(v[3]) + free_format(v[4]));
    fields += console::format_with(console::parse_template(" ###.### "), v[5]);
    // The head loss as the discharge flows: a reservoir pipe's Z - HJ at the
    // printed junction head; the pump line's suction level plus pump head
    // at Q(0) less HJ, which the method's singles carry to about 1E-05 of
    // the pump head.
    double hj = numbers_in(r.lines[13]).at(1);
    double head = i == 0 ? v[1] + pump[0] + ((pump[3] * v[5] + pump[2]) * v[5] + pump[1]) * v[5] - hj : v[1] - hj;
    // The pump line's friction relation is the explicit one, within 1% of Colebrook.
    EXPECT_TRUE(support::pipe_columns(v, 5, v[3], v[2], v[4], head, i == 0 ? 2e-4 : 1e-5, echo[1], echo[2],
                                      i == 0 ? 1e-2 : 1e-3));
  }
  EXPECT_EQ(r.lines[15], fields);
  // The bracket line shows the search's last step: 3 steps of 8 to 24.
  std::vector<const console::RecordedRow*> search = r.of(series[2]);
  ASSERT_EQ(search.size(), 3u);
  const std::vector<float>& last = search.back()->values;
  EXPECT_EQ(r.lines[11].rfind("QQ, HJ, S, QMIN, QMAX=" + free_format(last[1]) + free_format(last[2]) +
                                  free_format(last[3]), 0),
            0u);
  // The sum and head lines are those of the bisection's last midpoint, the
  // first discharge field its Q(0).
  std::vector<const console::RecordedRow*> steps = r.of(series[1]);
  ASSERT_EQ(steps.size(), 20u);
  const std::vector<float>& end = steps.back()->values;
  EXPECT_EQ(r.lines[13], "SUM OF Q'S INTO J=" + free_format(end[3]) + "   HEAD AT JUNCTION=" + free_format(end[2]));
  EXPECT_EQ(r.lines[15].substr(5, 9), console::format_with(console::parse_template(" ###.### "), end[1]));
  // Bisection of [16, 24]: the first midpoint 20, then each step moves by
  // half the one before, up after a net outflow (S < 0), down otherwise.
  EXPECT_EQ(steps[0]->values[1], 20.0f);
  // The midpoints are singles near 20.
  EXPECT_TRUE(support::halves_each_step(steps, 8, 2e-6, [](const std::vector<float>& before) { return before[3] < 0; }));
}

TEST(Pumpjunction, ShutOffHeadBelowAReservoirKeepsTheCheckValveClosed) {
  // A0 = 10: the shut-off head 10 lies below every reservoir, all four feed the junction.
  support::Outcome run = support::run(programs::pumpjunction, data_with(1, 0, " 10."));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string echo = kEcho;
  echo.replace(echo.find("100 -.2"), 3, "10");
  EXPECT_EQ(run.out, kTitle + echo + kCheckValve);  // nothing after the check-valve line
}

TEST(Pumpjunction, BracketSearchEnds) {
  struct Case {
    const char* what;
    support::DataLines data;
    std::vector<double> bracket;  // QQ, HJ, S, QMIN, QMAX as printed (S NaN: not compared)
    const char* q0;               // Q(0) field as printed (empty: not compared)
  } cases[] = {
      // II < 1: neither loop runs; the shut-off head and sum, Q(0) = 0.
      {"II = 0", data_with(0, 3, "0"), {0, 100, NAN, 0, 0}, "   0.000 "},
      {"II = -3", data_with(0, 3, "-3"), {0, 100, NAN, 0, 0}, "   0.000 "},
      // Two steps of 1 never reach a sum of 0: QMIN = 2, QMAX stays 0.
      {"II = 2, DQQ = 1", support::with_item(data_with(0, 3, "2"), 0, 4, "1."), {2, NAN, NAN, 2, 0}, ""},
      // No reservoir pipe: the shut-off sum is exactly 0 and does not stop the
      // run; the first step's sum QQ > 0 ends the search at once.
      {"N = 0", data_with(0, 0, " 0"), {8, NAN, 8, 0, 8}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome run = support::run(programs::pumpjunction, c.data);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("QQ, HJ", 0) == 0; });
    ASSERT_NE(at, lines.end());
    std::vector<double> printed = numbers_in(*at);
    ASSERT_EQ(printed.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
      if (!std::isnan(c.bracket[k])) {
        EXPECT_EQ(printed[k], c.bracket[k]) << "item " << k;
      }
    }
    if (*c.q0) {
      EXPECT_EQ(lines.back().substr(0, 14), std::string("Q(I)=") + c.q0);
    }
  }
}

TEST(Pumpjunction, WithoutStepsTheResultIsTheShutOffState) {
  // With II = 0 the sum and head lines show the shut-off state itself.
  support::Outcome run = support::run(programs::pumpjunction, data_with(0, 3, "0"));
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 16u);
  accurate::PumpJunction sys = built_in_system();
  double s = 0;
  for (int j = 1; j <= sys.N; ++j) s += sys.inflow(j, sys.Z[0] + sys.A0);  // at the shut-off head
  EXPECT_NEAR(numbers_in(lines[11])[2], s, 1e-3);
  EXPECT_EQ(lines[13].substr(lines[13].find("   HEAD")), "   HEAD AT JUNCTION= 100 ");
  EXPECT_EQ(lines[15].size(), 5u + 5 * 9);  // "Q(I)=" and N + 1 fields of nine characters
}

TEST(Pumpjunction, FaultsStopTheRunAndKeepTheOutput) {
  // N = 11, with twelve pipes.
  support::DataLines eleven = support::first_items(data_with(0, 0, " 11"), 9);
  for (int i = 0; i <= 11; ++i) eleven.push_back(std::string(" 1").append(std::to_string(i)).append(".,2000.,2.,.00005"));
  struct Case {
    const char* what;
    std::vector<std::string> data;
    std::string err;
    std::size_t lines;     // lines printed before the fault
    std::string last;      // the last of them
  } cases[] = {
      {"a reservoir at the shut-off head 100", data_with(2, 4, "100."), "pumpjunction: Division by zero\n", 11,
       "I, Z, L, D, EP= 4  25  2000  2.3  .00009 "},
      {"N = 11", eleven, "pumpjunction: Subscript out of range (subscript 11)\n", 17,
       "I, Z, L, D, EP= 10  110  2000  2  .00005 "},
      {"the last data line missing", support::first_items(support::data_of(programs::pumpjunction), 9 + 12),
       "pumpjunction: Out of DATA (reading Z of pipe 3, line 3)\n", 9, "I, Z, L, D, EP= 2  18  2500  2.5  .00008 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(support::stopped_with(support::run(programs::pumpjunction, c.data), c.err, c.lines, c.last));
  }
}

TEST(Pumpjunction, CheckOfThePumpRowsIsOkAtTheDocumentedFigures) {
  // The accurate figures, as first computed for the accuracy report.
  EXPECT_TRUE(support::checks_ok_at("pumpjunction", {"20.3254108", "22.9702465", "20.3263685"}));
}

TEST(Pumpjunction, AccurateDischargeBalancesTheJunctionOnOtherSystems) {
  struct Case {
    const char* what;
    support::DataLines data;
    bool ok;             // the rows within their bounds
    const char* reason;  // a phrase the discharge's reason holds
  } cases[] = {
      {"a stronger pump", data_with(1, 0, " 140."), true, "halvings"},
      {"two reservoir pipes, steps of 2",
       {" 2,9.806,1E-6,18,2.", " 60.,-.5,-.1,0", " 5.,3000.,1.5,.00005,30.,1500.,1.,.00005,45.,2000.,1.2,.0001"}, true,
       "steps of 2, then 18 halvings"},
      // Five steps of 2 reach 10, short of the root near 20: the bisection
      // halves towards 0 and the row comes out OUTSIDE.
      {"a bracket search too short", support::with_item(data_with(0, 3, "5"), 0, 4, "2."), false,
       "lies beyond the bracket search's reach 5 x 2 = 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accurate::RunView run = recorded(c.data);
    std::vector<accurate::Row> rows = accurate::pumpjunction(run);
    ASSERT_EQ(rows.size(), 3u);
    for (const accurate::Row& row : rows) {
      SCOPED_TRACE(row.quantity);
      EXPECT_EQ(row.ok(), c.ok) << row.printed << " against " << row.accurate.value_or(NAN) << ": " << row.reason;
    }
    EXPECT_NE(rows[0].reason.find(c.reason), std::string::npos) << rows[0].reason;
    // Continuity at the junction: the pump discharge equals what the
    // reservoir pipes take away at the head it gives, by the explicit
    // relations and by Colebrook-White.
    accurate::PumpJunction sys = accurate::PumpJunction::from(run);
    accurate::PumpJunction cw = sys;
    cw.colebrook = true;
    for (const accurate::PumpJunction* s : {&sys, &cw}) {
      double q0 = *rows[s == &sys ? 0 : 2].accurate, hj = s->head(q0), out = 0;
      for (int j = 1; j <= s->N; ++j) out -= s->inflow(j, hj);
      EXPECT_NEAR(out, q0, 1e-9 * q0);
    }
    EXPECT_NEAR(*rows[1].accurate, sys.head(*rows[0].accurate), 1e-12);
  }
}

TEST(Pumpjunction, PumpDischargeIsTheBisectionOfEveryValueToTheBit) {
  // The solver takes values only where their signs are not already shown:
  // its root must be the one bisection of every value gives, to the bit,
  // by each relation, scaled, for junction heads near and far from a
  // reservoir's level, and where the pump curve rises (no shortcut holds).
  struct Case {
    const char* what;
    support::DataLines data;
  } cases[] = {
      {"the built-in system", support::data_of(programs::pumpjunction)},
      {"a stronger pump", data_with(1, 0, " 140.")},
      {"a pump curve that rises at first", data_with(1, 1, " 4.")},
      {"a junction head at a reservoir's level", data_with(3, 0, " 24.4964")},
      {"a rough pump line", data_with(2, 3, " .05")},
      {"a viscous fluid", data_with(0, 2, " 1E-3")},
      {"two reservoir pipes", {" 2,9.806,1E-6,18,2.", " 60.,-.5,-.1,0", " 5.,3000.,1.5,.00005,30.,1500.,1.,.00005,45.,2000.,1.2,.0001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const accurate::PumpJunction sys = accurate::PumpJunction::from(recorded(c.data));
    for (int relation = 0; relation < 3; ++relation) {
      for (double scale : {1.0, 0.97, 1.03}) {
        accurate::PumpJunction s = sys;
        s.colebrook = relation == 1;
        s.laminar = relation == 2;
        for (double& k : s.scale) k *= scale;
        for (double guess : {s.DQQ, 20.0, 3.0}) {
          std::optional<double> every = accurate::root_near([&](double q) { return s.balance(q); }, guess);
          std::optional<double> found = s.pump_discharge(guess);
          ASSERT_EQ(found.has_value(), every.has_value()) << relation << " " << scale << " " << guess;
          if (every) {
            EXPECT_EQ(*found, *every) << relation << " " << scale << " " << guess;
          }
        }
      }
    }
  }
}

TEST(Pumpjunction, BisectionThatStallsAtNeighbouringSinglesIsWithinItsBound) {
  // From 24 halvings of 8 on, the bracket is narrower than the 1.9e-6 between
  // the singles near Q(0) = 20.3: the last midpoint stays a gap from the
  // root, and the bound holds that gap.
  for (const char* ii : {"24", "25", "26", "30"}) {
    SCOPED_TRACE("II = " + std::string(ii));
    std::vector<accurate::Row> rows = accurate::pumpjunction(recorded(data_with(0, 3, ii)));
    ASSERT_EQ(rows.size(), 3u);
    for (const accurate::Row& row : rows) EXPECT_TRUE(row.ok()) << row.quantity << ": " << row.reason;
    EXPECT_NE(rows[0].reason.find("and 2E-06 more by Q(0) held in single"), std::string::npos) << rows[0].reason;
  }
}

TEST(Pumpjunction, ColebrookWhitePumpLineTakesPiOverFour) {
  // The junction balance by Colebrook-White written out with pi itself: the
  // pump line's area pi D^2/4 and Reynolds number 4 Q/(pi D nu).
  const support::DataLines data = {"1,9.806,1E-6,20,2.", "200.,-.5,-.05,-.001", "10.,20000.,1.,.0001",
                                    "20.,500.,2.,.00005"};
  accurate::RunView run = recorded(data);
  std::vector<accurate::Row> rows = accurate::pumpjunction(run);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[2].ok()) << rows[2].reason;
  const accurate::PumpJunction sys = accurate::PumpJunction::from(run);
  const double pi = std::numbers::pi, q0 = *rows[2].accurate;
  const accurate::pipe_flow::Pipe& p = sys.pipe[0];
  const double area = pi / 4 * p.d * p.d, re = 4 * q0 / (pi * p.d * sys.KVIS);
  const double f = accurate::pipe_flow::colebrook_factor(p.eps / p.d, re);
  const double hj = sys.Z[0] + sys.A0 + ((sys.A3 * q0 + sys.A2) * q0 + sys.A1) * q0 -
                    f * p.l * q0 * q0 / (2 * sys.G * area * area * p.d);
  const double out = accurate::pipe_flow::colebrook_discharge(sys.pipe[1], sys.G, sys.KVIS, hj - sys.Z[1]);
  EXPECT_NEAR(out, q0, 1e-9 * q0);
}

TEST(Pumpjunction, SwappedDiameterAndRoughnessAreWarnedAndTheCheckStaysTrue) {
  // The pump line's D and EP swapped (D = 6e-5 m): after the data warning,
  // no figure that is not finite, and no turbulent relations compared in a
  // pump line at Re = 1.6 (4 Q/(pi D KVIS) at its accurate discharge).
  support::DataLines data = support::with_item(support::data_of(programs::pumpjunction), 2, 2, ".00006");
  data = support::with_item(data, 2, 3, "4.5");
  support::Outcome run = support::run(programs::pumpjunction, data);
  ASSERT_EQ(run.status, 0);
  ASSERT_FALSE(run.warnings.empty());
  EXPECT_EQ(run.warnings[0], "pipe 0: EP = 4.5: a roughness at or above the diameter D = 6e-05: are the two swapped?");
  for (const std::string& warning : run.warnings) EXPECT_FALSE(accurate::shows_non_finite(warning)) << warning;
  ASSERT_EQ(run.rows.size(), 3u);
  const double q0 = *run.rows[0].accurate;
  EXPECT_NEAR(4 * q0 / (std::numbers::pi * static_cast<float>(.00006) * static_cast<float>(1E-6)), 1.58, 0.01);
  EXPECT_FALSE(run.rows[2].accurate.has_value());
  // The turbulent relations' own Re, far below their range, does not make
  // the flow laminar (that takes the laminar solution): the reason says only
  // that they do not hold.
  EXPECT_NE(run.rows[2].reason.find("pipe 0 runs at Re = 1.58 by the turbulent relations, below their range"),
            std::string::npos)
      << run.rows[2].reason;
  EXPECT_EQ(run.rows[2].reason.find("laminar"), std::string::npos) << run.rows[2].reason;
  EXPECT_TRUE(run.rows[1].accurate.has_value()) << run.rows[1].reason;
}

TEST(Pumpjunction, DataWarningsNameThePumpOrPipeItem) {
  struct Case {
    support::DataLines data;
    const char* warning;
  } cases[] = {
      {data_with(0, 0, " 0"), "N = 0: no reservoir pipes at the junction"},
      {data_with(0, 1, "-9.806"), "G = -9.806: gravity must be positive"},
      {data_with(0, 2, "0"), "KVIS = 0: the kinematic viscosity must be positive"},
      {data_with(0, 3, "0"), "II = 0: no steps: the pump discharge stays 0"},
      {data_with(0, 4, "-8."), "DQQ = -8: the bracket search must step to larger pump discharges"},
      {data_with(2, 1, "-10000."), "pipe 0: L = -10000: a pipe needs a positive length"},
      {data_with(3, 2, "0"), "pipe 3: D = 0: a pipe needs a positive diameter"},
      {data_with(2, 7, "-.00005"), "pipe 1: EP = -5e-05: a negative roughness"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    std::string input;
    for (const std::string& line : c.data) input += line + "\n";
    support::Outcome run = support::execute("pumpjunction", "--data -", input);
    ASSERT_FALSE(lines_of(run.err).empty());
    EXPECT_EQ(lines_of(run.err).at(0), std::string("pumpjunction: warning: ") + c.warning);
  }
}

}  // namespace
