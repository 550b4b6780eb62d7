// One pipe with friction and minor losses: exactly four passes of successive
// substitution on the friction factor.
#include <cmath>
#include <fstream>
#include <sstream>

#include "accurate/minorlosses.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;
namespace pipe_flow = accurate::pipe_flow;

// A run's data items and key results, as the console records them for the check.
accurate::RunView recorded(const std::vector<std::string>& data_lines) { return support::view_of(programs::minorlosses, data_lines); }

// The built-in problem in double precision.
accurate::MinorLosses built_in_problem() {
  return accurate::MinorLosses::from(recorded(support::data_of(programs::minorlosses)));
}

struct Row {
  double f, q, r;
};

std::vector<Row> printed_rows() {
  support::Outcome run = support::run(programs::minorlosses);
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.size(), 14u);
  std::vector<Row> rows;
  for (std::size_t k = 10; k < lines.size(); ++k) {
    std::vector<double> n = numbers_in(lines[k]);
    EXPECT_EQ(n.size(), 3u);
    if (n.size() == 3) rows.push_back({n[0], n[1], n[2]});
  }
  return rows;
}

TEST(Minorlosses, RecordedPassesAreThePrintedRows) {
  support::Recorded run = support::recorded(programs::minorlosses);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<console::RecordedRow>& rows = run.rows;
  std::vector<std::string> lines = run.lines;
  ASSERT_EQ(lines.size(), 14u);
  ASSERT_EQ(rows.size(), 4u);
  using console::format_with, console::parse_template;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const std::vector<float>& v = rows[k].values;
    EXPECT_EQ(v[0], static_cast<float>(k + 1));
    EXPECT_EQ(lines[10 + k], format_with(parse_template("   ##.#####"), v[1]) +
                                 format_with(parse_template("   ###.### "), v[2]) +
                                 format_with(parse_template("  #######.##"), v[3]));
  }
}

TEST(Minorlosses, EachRowSatisfiesTheFrictionFactorRelationForItsReynoldsNumber) {
  std::vector<Row> rows = printed_rows();
  ASSERT_EQ(rows.size(), 4u);
  const pipe_flow::Pipe pipe = built_in_problem().pipe;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // F to 5 decimals; R's 2 decimals move the relation by far less.
    EXPECT_NEAR(rows[k].f, pipe_flow::friction_factor(pipe.eps / pipe.d, rows[k].r), 5e-6 + 1e-9);
  }
}

TEST(Minorlosses, RowsFollowTheSubstitutionInDoublePrecision) {
  std::vector<Row> rows = printed_rows();
  ASSERT_EQ(rows.size(), 4u);
  const accurate::MinorLosses pr = built_in_problem();
  std::vector<double> f = pr.passes(4);  // from the data's starting factor
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // Row k: the discharge at the friction part of the loss for the factor
    // before it, its Reynolds number, and the factor that follows.
    double q = pr.q(f[k]), r = pr.re(q);
    EXPECT_NEAR(rows[k].q, q, 0.0005 + 1e-6);
    // R to 2 decimals, and a few single roundings (1E-06 relative) on the way.
    EXPECT_NEAR(rows[k].r, r, 0.005 + 1e-6 * r);
    EXPECT_NEAR(rows[k].f, f[k + 1], 5e-6 + 1e-9);
  }
}

TEST(Minorlosses, CheckOfTheMinorLossRowsIsOkAtTheDocumentedFigures) {
  // The accurate figures, as first computed for the accuracy report.
  EXPECT_TRUE(support::checks_ok_at("minorlosses", {"21.5414463", "0.0151256476", "685683.969", "21.5353422"}));
}

TEST(Minorlosses, AccurateAnswersSatisfyTheEnergyEquationOnOtherPipes) {
  // Items D, NU, EPS, L, HF, K, G, PI, F; each case's fixed point must give
  // back the total head loss HF = (f L/D + K) V^2/(2 G) with the factor of
  // its own Reynolds number, by the explicit relation and by Colebrook-White.
  const char* cases[] = {
      "2.,.00002,.0004,20000.,120.,0.,32.2,3.1416,.022",     // no minor losses: the discharge of the whole loss
      "0.5,.00001,.00015,3000.,60.,40.,32.2,3.1416,.03",    // a short, rough pipe dominated by its fittings
      "0.3,1E-6,.00005,800.,15.,8.,9.806,3.14159,.02",       // metric, another viscosity
  };
  for (const char* data : cases) {
    SCOPED_TRACE(data);
    accurate::RunView run = recorded({data});
    std::vector<accurate::Row> rows = accurate::minorlosses(run);
    ASSERT_EQ(rows.size(), 4u);
    for (const accurate::Row& row : rows) {
      SCOPED_TRACE(row.quantity);
      EXPECT_TRUE(row.ok()) << row.printed << " against " << row.accurate.value_or(NAN) << ": " << row.reason;
    }
    accurate::MinorLosses pr = accurate::MinorLosses::from(run);
    double pi = 3.14159265358979323846, area = pi / 4 * pr.pipe.d * pr.pipe.d;
    for (bool colebrook : {false, true}) {
      double q = *rows[colebrook ? 3 : 0].accurate, v = q / area;
      double re = 4 * q / (pr.PI * pr.NU * pr.pipe.d);
      double f = colebrook ? pipe_flow::colebrook_factor(pr.pipe.eps / pr.pipe.d, re)
                           : pipe_flow::friction_factor(pr.pipe.eps / pr.pipe.d, re);
      // Colebrook-White's discharge is the exact inverse of its factor (but
      // for the data's pi in the Reynolds number); the two explicit relations
      // approximate it each in its own way and differ by up to about 1 %.
      double tolerance = colebrook ? 1e-5 : 1e-2;
      EXPECT_NEAR((f * pr.pipe.l / pr.pipe.d + pr.K) * v * v / (2 * pr.G), pr.HF, tolerance * pr.HF);
    }
    if (pr.K == 0) {
      EXPECT_NEAR(*rows[0].accurate, pipe_flow::discharge(pr.pipe, pr.G, pr.NU, pr.HF), 1e-9);
    }
  }
}

TEST(Minorlosses, DischargeReasonSaysHowThePassesConverge) {
  // Items D, NU, EPS, L, HF, K, G, PI, F: only the minor losses K change.
  struct Case {
    const char* k;
    const char* says;
  } cases[] = {
      {"0.", "no minor losses (K = 0): friction takes the whole head loss, so the discharge does not depend on the "
             "friction factor and every pass gives it exactly"},
      {"1E-9", "the second already within 1e-10 of the fixed point"},
      {"14.", "each cutting the error about 317-fold"},  // the built-in K
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    accurate::RunView run = recorded({"2.,.00002,.0004,20000.,120.," + std::string(c.k) + ",32.2,3.1416,.022"});
    std::vector<accurate::Row> rows = accurate::minorlosses(run);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[0].reason.find(c.says), std::string::npos) << rows[0].reason;
    EXPECT_EQ(rows[0].reason.find("do not converge"), std::string::npos) << rows[0].reason;
    EXPECT_TRUE(rows[0].ok()) << rows[0].reason;
  }
}

TEST(Minorlosses, BelowTheTurbulentRangeTheCheckSaysSoAndComparesWithWhatHolds) {
  // The regime from each regime's own solution (by mpmath at 30 digits with
  // the data as the program holds them): the laminar fixed point,
  // 2 G HF = b V + K V^2 with b = 64 NU L/D^2, Q = PI/4 D^2 V, Re = V D/NU;
  // the Colebrook-White one solved with the loss balance.
  // D = .05 ft, L = 100 ft, HF = .02 ft: laminar at Re = 62.9 (the
  // turbulent relations would put it at 177), set beside the laminar
  // discharge.
  support::Outcome laminar = support::run(programs::minorlosses, {" .05,.00002,.0001,100.,.02,1.,32.2,3.1416,.022"});
  ASSERT_EQ(laminar.status, 0);
  ASSERT_EQ(laminar.rows.size(), 4u);
  const accurate::Row& against = laminar.rows[3];
  EXPECT_EQ(against.quantity, "discharge Q, laminar (f = 64/Re)");
  EXPECT_TRUE(against.comparison);
  EXPECT_NEAR(*against.accurate, 4.9370054226554416e-05, 1e-14);
  // Every row says so, the fourth pass's Q, F and R as the comparison.
  for (const accurate::Row& row : laminar.rows)
    EXPECT_NE(row.reason.find("Re = 62.9 with f = 64/Re: the flow is laminar (below 2000)"), std::string::npos)
        << row.reason;
  // The warning on the fourth pass's discharge says it.
  ASSERT_FALSE(laminar.warnings.empty());
  EXPECT_NE(laminar.warnings[0].find("the flow is laminar"), std::string::npos) << laminar.warnings[0];

  // In transition, nothing to compare with: at HF = 1.5 the laminar
  // solution runs at Re = 4555, Colebrook-White's at 2503; with D = .1 ft,
  // NU = 1E-4 ft^2/s and HF = 3 ft at 2888 and 1947, where the turbulent
  // relations' own Re (1946) is no ground to call it laminar.
  struct Case {
    const char* data;
    const char* says;
  } cases[] = {
      {" .05,.00002,.0001,100.,1.5,1.,32.2,3.1416,.022", "Re = 4555 with f = 64/Re and at Re = 2503 by Colebrook-White"},
      {" .1,1E-4,.00001,100.,3.,1.,32.2,3.1416,.03", "Re = 2888 with f = 64/Re and at Re = 1947 by Colebrook-White"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome transition = support::run(programs::minorlosses, {c.data});
    ASSERT_EQ(transition.rows.size(), 4u);
    EXPECT_EQ(transition.rows[3].quantity, "discharge Q, Colebrook-White");
    EXPECT_FALSE(transition.rows[3].accurate.has_value());
    for (const accurate::Row& row : transition.rows) {
      EXPECT_NE(row.reason.find(c.says), std::string::npos) << row.reason;
      EXPECT_NE(row.reason.find("in the transition from laminar to turbulent (2000 to 4000)"), std::string::npos)
          << row.reason;
    }
  }
}

TEST(Minorlosses, DataWarningsNameTheBadPipeItem) {
  const char* base[] = {"2.", ".00002", ".0004", "20000.", "120.", "14.", "32.2", "3.1416", ".022"};
  struct Case {
    int item;
    const char* value;
    const char* warning;
  } cases[] = {
      {0, "-2.", "D = -2: a pipe needs a positive diameter"},
      {1, "0", "NU = 0: the kinematic viscosity must be positive"},
      {2, "-.0004", "EPS = -0.0004: a negative roughness"},
      {3, "0", "L = 0: a pipe needs a positive length"},
      {4, "-120.", "HF = -120: no head loss to drive the flow"},
      {5, "-14.", "K = -14: negative minor losses would add head"},
      {6, "-32.2", "G = -32.2: gravity must be positive"},
      {7, "0", "PI = 0: pi must be positive"},
      {8, "0", "F = 0: the starting friction factor must be positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    std::string data;
    for (int k = 0; k < 9; ++k) data += std::string(k ? "," : "") + (k == c.item ? c.value : base[k]);
    support::Outcome run = support::execute("minorlosses", "--data -", data + "\n");
    EXPECT_EQ(lines_of(run.err).at(0), std::string("minorlosses: warning: ") + c.warning);
  }
  // The built-in data, and a text where a number belongs, give none.
  EXPECT_EQ(support::execute("minorlosses", "").err, "");
  EXPECT_TRUE(support::execute("minorlosses", "--data -", "2.,.00002,.0004,20000.,120.,14.,32.2,3.1416,X\n")
                  .err.find("warning") == std::string::npos);
}

}  // namespace
