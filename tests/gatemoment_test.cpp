// Water level balancing the moment on a hinged circular gate: 17 halvings of
// the wetted angle, the moment by a 40-step trapezoidal rule in the angle.
#include <cmath>
#include <numbers>
#include <filesystem>
#include <sstream>
#include <string>

#include "accurate/gatemoment.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr double kPi = accurate::Gate::kTop;  // the program's own pi, the bracket's top
constexpr double kLastWidth = kPi / 131072.0;     // the bracket after 17 halvings: 3.1416 / 2^17

// A printed moment against the same rule in double: 7 printed digits (2e-7)
// and 40 single-precision sums whose roundings mostly cancel (about 4e-7, at
// worst 2.4e-6 when all fall the same way), relative; and the trial angle,
// known to the 7 printed digits of its ends, up to 4e-4 of moment.
constexpr double kRounding = 1.5e-6, kAngleDigits = 4e-4;

accurate::Gate gate_of(const support::DataLines& data) {
  support::Items items(data);
  return {items.single(), items.single(), items.single(),
          items.single(), items.single(), static_cast<int>(items.single())};
}

accurate::Gate built_in_gate() { return gate_of(support::data_of(programs::gatemoment)); }

// The rows a run of the built-in data records, with its report.
struct Recorded {
  std::string out;
  std::vector<console::RecordedRow> passes, steps;  // the bisection, the integration
};
Recorded recorded() {
  const app::Program& program = programs::gatemoment;
  support::Recorded run = support::recorded(program);
  EXPECT_EQ(run.status, 0) << run.err;
  Recorded result{run.out, {}, {}};
  for (const console::RecordedRow& row : run.rows)
    (row.series == &program.method.series[0] ? result.passes : result.steps).push_back(row);
  return result;
}

// A row: ITER, TU, TL, MH.
struct Row {
  int iter;
  double tu, tl, mh;
};

std::vector<Row> rows_of(const support::Outcome& run) {
  std::vector<std::string> lines = lines_of(run.out);
  std::vector<Row> rows;
  for (std::size_t i = 6; i < 23 && i < lines.size(); ++i) {
    std::vector<double> n = numbers_in(lines[i]);
    EXPECT_EQ(n.size(), 4u) << lines[i];
    if (n.size() == 4) rows.push_back({static_cast<int>(n[0]), n[1], n[2], n[3]});
  }
  return rows;
}

TEST(Gatemoment, RowsShowTheBracketAndTheMomentAtItsMidpoint) {
  std::vector<Row> rows = rows_of(support::run(programs::gatemoment));
  ASSERT_EQ(rows.size(), 17u);
  const accurate::Gate gate = built_in_gate();
  EXPECT_EQ(rows[0].tu, kPi);
  EXPECT_EQ(rows[0].tl, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("ITER " + std::to_string(i));
    EXPECT_EQ(rows[i].iter, static_cast<int>(i));
    // The trial angles run past a right angle, where the cosine is negative.
    double tm = (rows[i].tu + rows[i].tl) / 2;
    EXPECT_NEAR(rows[i].mh, gate.trapezoid_moment(tm), kRounding * rows[i].mh + kAngleDigits);
    // And the rule lies within its h^2 error of the moment itself.
    EXPECT_NEAR(gate.trapezoid_moment(tm), gate.moment(tm), 2e-3 * gate.moment(tm));
    // Each row's bracket is the previous one halved on the side the moment says.
    if (i > 0) {
      double mid = (rows[i - 1].tu + rows[i - 1].tl) / 2;
      bool raised = rows[i - 1].mh <= gate.balance();
      EXPECT_NEAR(raised ? rows[i].tl : rows[i].tu, mid, 1e-6);
      EXPECT_EQ(raised ? rows[i].tu : rows[i].tl, raised ? rows[i - 1].tu : rows[i - 1].tl);
    }
  }
}

TEST(Gatemoment, ResultBalancesTheWeightWithinTheLastBracket) {
  support::Outcome run = support::run(programs::gatemoment);
  ASSERT_EQ(run.status, 0);
  std::vector<Row> rows = rows_of(run);
  ASSERT_EQ(rows.size(), 17u);
  const accurate::Gate gate = built_in_gate();
  const double moment = gate.balance();
  const Row& last = rows.back();
  double tm = (last.tu + last.tl) / 2;
  double lo = last.mh > moment ? last.tl : tm;
  double hi = last.mh > moment ? tm : last.tu;
  EXPECT_NEAR(hi - lo, kLastWidth, 1e-6);
  // The moment crosses B W inside the last bracket: its slope there (about
  // 730 per radian) times the width is 0.018, more than the rounding allowed.
  double slack = kRounding * moment + kAngleDigits;
  EXPECT_LE(gate.trapezoid_moment(lo), moment + slack);
  EXPECT_GE(gate.trapezoid_moment(hi), moment - slack);

  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[23], "");
  std::vector<double> result = numbers_in(lines[24]);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_NEAR(result[0], gate.depth(tm), 0.5e-4 + 1e-6);  // depth at the last trial angle
  EXPECT_EQ(result[1], moment);                          // B W, not the last MH
  EXPECT_NEAR(result[2], (lo + hi) * 90 / kPi, 0.005 + 1e-4);     // midpoint of the last bracket, degrees
}

TEST(Gatemoment, AMomentNoTrialReachesMovesOnlyTheLowerEnd) {
  const support::DataLines data = support::data_of(programs::gatemoment);
  struct Case {
    const char* what;
    support::DataLines data;
    const char* result;
  } cases[] = {
      // B W = 5E4, above the moment of the full gate (about 2984): only TL rises.
      {"W = 1E5", support::with_item(data, 0, 4, " 1E5"), " DEPTH=1.0000  MOMENT=%50000.0 THETAO=180.00"},
      // No water weight and no weight: a moment equal to B W raises TL.
      {"GAM = 0, W = 0", support::with_item(support::with_item(data, 0, 2, " 0"), 0, 4, " 0"),
       " DEPTH=1.0000  MOMENT=   0.0 THETAO=180.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome run = support::run(programs::gatemoment, c.data);
    EXPECT_EQ(run.status, 0);
    std::vector<Row> rows = rows_of(run);
    ASSERT_EQ(rows.size(), 17u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE("ITER " + std::to_string(i));
      double moving = kPi * std::ldexp(1.0, -static_cast<int>(i));  // the bracket's width before the pass
      EXPECT_EQ(rows[i].tu, kPi);
      EXPECT_NEAR(rows[i].tl, kPi - moving, 1e-6);
    }
    EXPECT_EQ(lines_of(run.out).back(), c.result);
  }
}

TEST(Gatemoment, ZeroRadiusOrStepCountIsADivisionByZero) {
  // R = 0, II = 0.
  for (std::size_t item : {0u, 5u}) {
    support::DataLines data = support::with_item(support::data_of(programs::gatemoment), 0, item, " 0");
    SCOPED_TRACE(data[0]);
    support::Outcome run = support::run(programs::gatemoment, data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gatemoment: Division by zero\n");
    // The heading and the echo stay; no row was printed.
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "EXAMPLE 2-5-4 MOMENT ON CIRCULAR GATE SEGMENT");
    EXPECT_EQ(lines[4].rfind("R;ZO;GAM;B;W,II=", 0), 0u);
  }
}

TEST(Gatemoment, CheckOnTheBuiltInDataIsOkAndSilent) {
  // The angle and depth are the accuracy table's figures; the moment is
  // taken at the trial angle as stored (2.5070335 less 1e-7), where the
  // table takes it at the midpoint of the printed ends: 2500.01629.
  EXPECT_TRUE(support::checks_ok_at("gatemoment", {"143.641802", "0.902663268", "2500.01599"}));
}

// The moment of the water on the gate by quadrature of the strips, the
// surface S R above the centre (S = -cos t for a wetted angle t; above 1
// the gate is under water).
double quadrature_moment(const accurate::Gate& g, double S) {
  double top = S >= 1 ? std::numbers::pi : std::acos(-S);
  auto strip = [&](double th) {
    double u = std::cos(th);
    return (g.zr() + u) * (u + S) * (1 - u * u) * g.k();
  };
  return accurate::integrate(strip, 0, top, 1e-9);
}

TEST(Gatemoment, CheckAgreesWithTheQuadratureOfTheStrips) {
  struct Case {
    const char* data;
    bool ok;  // the angle and depth rows within their bounds
  } cases[] = {
      // A finer rule and another gate.
      {" .5, .65, 9806., .5, 5000., 400", true},
      {" 1., 1.2, 9806., 2., 20000., 40", true},
      // B W = 5E4: the water must stand 10.39 m deep, far above the gate's
      // top; the bracket ends there, so the angle has no answer and the
      // printed depth of 1 m lies outside.
      {" .5, .65, 9806., .5, 1E5, 40", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("gatemoment", "--data - --check", std::string(c.data) + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.empty(), c.ok) << run.err;
    std::vector<support::CheckLine> rows = support::check_lines(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ok, c.ok) << rows[0].line;
    EXPECT_EQ(rows[1].ok, c.ok) << rows[1].line;
    EXPECT_TRUE(rows[2].ok) << rows[2].line;
    const accurate::Gate g = gate_of({c.data});
    // The accurate depth's level balances B W, to the table's 9 digits.
    double S = std::stod(rows[1].accurate) / g.R - 1;
    EXPECT_NEAR(quadrature_moment(g, S), g.balance(), 1e-7 * g.balance());
    if (c.ok) EXPECT_NEAR(std::stod(rows[0].accurate), std::acos(-S) * 180 / std::numbers::pi, 1e-6);
    else EXPECT_EQ(rows[0].accurate, "none");
  }
}

TEST(Gatemoment, AMomentNearZeroIsBoundedByItsRoundingNoise) {
  // W = 0: the gate balances at its bottom, and the last trial angle,
  // (TL + TU)/2 = 4.0746457e-4 rad in single, has a moment of 2.1e-15 N m,
  // far below what single precision rounds the strips to: no warning. The
  // moment there, K times the integral of (ZR + cos th)(cos th - cos t)
  // sin^2 th over [0, t], by mpmath's quad at 40 digits with the data and
  // the angle as the program holds them.
  support::Outcome run = support::run(programs::gatemoment, {" .5, .65, 9806., .5, 0., 40"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.warnings, std::vector<std::string>{});
  ASSERT_EQ(run.rows.size(), 3u);
  const accurate::Row& moment = run.rows[2];
  EXPECT_NEAR(*moment.accurate, 2.1109974088403391e-15, 1e-24);
  EXPECT_GT(moment.noise, std::fabs(*moment.accurate));
  EXPECT_EQ(moment.status, accurate::Status::Ok) << moment.reason;
  // B W = 0 balances at the bottom, angle 0; the bisection follows the
  // moment's noise a little way up, not across the half turn.
  const accurate::Row& angle = run.rows[0];
  EXPECT_EQ(*angle.accurate, 0);
  EXPECT_LT(angle.allowed, 0.1);
  EXPECT_EQ(angle.status, accurate::Status::Ok) << angle.reason;
}

TEST(Gatemoment, DepthBoundHoldsTheChordToTheTrapezoidsRoot) {
  // A coarse rule balances at an angle well off the closed form's; the
  // printed depth is R (1 - cos) there, a chord that R sin(theta) times the
  // angle's error underestimates below 90 degrees.
  for (const char* data : {".5,.65,9806.,.5,50.,3", ".5,.65,9806.,.5,20.,2", ".5,.65,9806.,.5,200.,3",
                           ".5,.65,9806.,.5,3000.,3"}) {
    SCOPED_TRACE(data);
    support::Outcome run = support::run(programs::gatemoment, {data});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 3u);
    const accurate::Row& depth = run.rows[1];
    EXPECT_TRUE(depth.ok()) << depth.reason;
    const accurate::Gate g = gate_of({data});
    double theta = g.first_balance(&accurate::Gate::moment).value();
    double theta_rule = g.first_balance(&accurate::Gate::trapezoid_moment).value();
    EXPECT_GE(depth.allowed, std::fabs(g.R * (std::cos(theta) - std::cos(theta_rule))));
  }
}

TEST(Gatemoment, DataThatMeanNoGateAreWarnedBeforeTheRun) {
  struct Case {
    const char* data;
    const char* warning;
  } cases[] = {
      {" -.5, .65, 9806., .5, 5000., 40", "R = -0.5: the gate has no radius"},
      {" .5, .65, 0, .5, 5000., 40", "GAM = 0: water without weight presses on nothing"},
      {" .5, .65, 9806., -.5, 5000., 40", "B = -0.5: a negative lever arm pushes the gate open"},
      {" .5, .65, 9806., .5, -5000., 40", "W = -5000: a negative weight pushes the gate open"},
      {" .5, .65, 9806., .5, 5000., -2", "II = -2: no integration steps, every moment is 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("gatemoment", "--data -", std::string(c.data) + "\n");
    EXPECT_EQ(lines_of(run.err).at(0), std::string("gatemoment: warning: ") + c.warning);
  }
}

TEST(Gatemoment, RecordedPassesAreThePrintedRows) {
  Recorded run = recorded();
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(run.passes.size(), 17u);
  ASSERT_EQ(lines.size(), 25u);
  for (std::size_t i = 0; i < run.passes.size(); ++i) {
    SCOPED_TRACE("ITER " + std::to_string(i));
    const std::vector<float>& v = run.passes[i].values;  // ITER, TU, TL, TM, MH
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], static_cast<float>(i));
    EXPECT_EQ(lines[6 + i], console::free_format(v[0]) + console::free_format(v[1]) + console::free_format(v[2]) +
                                console::free_format(v[4]));
    EXPECT_EQ(v[3], static_cast<float>((static_cast<double>(v[1]) + v[2]) * 0.5));  // the trial angle, stored
  }
}

TEST(Gatemoment, EachPassIntegratesUpToItsTrialAngleAndEndsOnItsPrintedMoment) {
  Recorded run = recorded();
  ASSERT_EQ(run.passes.size(), 17u);
  ASSERT_EQ(run.steps.size(), 17u * 40u);
  for (std::size_t i = 0; i < run.passes.size(); ++i) {
    SCOPED_TRACE("ITER " + std::to_string(i));
    const float tm = run.passes[i].values[3];
    for (std::size_t j = 0; j < 40; ++j) {
      const std::vector<float>& step = run.steps[i * 40 + j].values;  // ITER, J, TJ, FJ, MH
      EXPECT_EQ(step[0], static_cast<float>(i));
      EXPECT_EQ(step[1], static_cast<float>(j + 1));
    }
    const std::vector<float>& last = run.steps[i * 40 + 39].values;
    // The last strip ends at the water line, where the depth and the integrand are zero.
    EXPECT_NEAR(last[2], tm, 1e-6);
    EXPECT_NEAR(last[3], 0, 1e-3);
    EXPECT_EQ(last[4], run.passes[i].values[4]);
  }
}

TEST(Gatemoment, APictureIsDrawnAlsoWithoutMomentOrBalance) {
  struct Case {
    const char* what;
    const char* data;
  } cases[] = {
      {"no water and no weight", " .5, .65, 0, .5, 0, 40\n"},
      {"a weight no level balances", " .5, .65, 9806., .5, 1E5, 40\n"},
  };
  std::filesystem::create_directories(SUITE_TEST_TMP);
  const std::string picture = std::string(SUITE_TEST_TMP) + "/gatemoment-picture.svg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome run = support::execute("gatemoment", "--data - --plot '" + picture + "'", c.data);
    EXPECT_EQ(run.status, 0);
    // Such data are warned of, and the picture is drawn all the same.
    for (const std::string& line : lines_of(run.err)) EXPECT_NE(line.find(": warning: "), std::string::npos) << line;
  }
}

}  // namespace
