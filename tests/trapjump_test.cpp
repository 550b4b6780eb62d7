// Hydraulic jump in a trapezoidal channel: critical depth, conjugate depth,
// velocities, head loss and power.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "accurate/trapjump.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

struct Report {
  std::string y1_text, yc_text;  // the two numbers of "Y1,YC=" as printed
  double yc = 0;
  std::vector<double> results;  // Y1, Y2, V1, V2, LOSS, POWER
};

// The channel of the data lines, and the specific weight of water, their
// last item.
struct Jump {
  accurate::JumpChannel ch;
  double GAM;
};
Jump jump_of(const support::DataLines& lines) {
  support::Items items(lines);
  Jump j;
  j.ch = {items.single(), items.single(), items.single(), items.single()};
  j.GAM = items.single();
  return j;
}

Report report_of(const support::Outcome& run) {
  std::vector<std::string> lines = lines_of(run.out);
  Report r;
  EXPECT_EQ(lines.size(), 6u);
  if (lines.size() != 6) return r;
  EXPECT_EQ(lines[4].rfind("Y1,YC=", 0), 0u);
  std::string values = lines[4].substr(6);
  std::size_t split = values.find(' ', 1);
  r.y1_text = values.substr(0, split + 1);
  r.yc_text = values.substr(split + 1);
  r.yc = numbers_in(values).at(1);
  EXPECT_EQ(lines[5].rfind("Y1,Y2, VI, V2, LOSS, POWER=", 0), 0u);
  r.results = numbers_in(lines[5].substr(27));
  EXPECT_EQ(r.results.size(), 6u);
  return r;
}

// After exactly 15 passes over [0, 16] the critical depth is the midpoint
// of a 14th bracket: an odd multiple of 16/2^15 = 2^-11.
void expect_fifteen_critical_passes(const Report& r) {
  double k = std::round(r.yc * 2048);
  EXPECT_EQ(std::fmod(k, 2), 1) << "YC*2048 = " << k;
  EXPECT_EQ(r.yc_text, console::free_format(static_cast<float>(k / 2048)));
  EXPECT_EQ(r.y1_text, console::free_format(static_cast<float>(k / 4096)));  // exactly half
}

TEST(Trapjump, CriticalDepthIsTheFifteenthMidpointAndY1ItsHalf) {
  Report r = report_of(support::run(programs::trapjump));
  expect_fifteen_critical_passes(r);
  // The 15th tested depth is within half the 14th bracket, 16/2^15, of the root.
  accurate::JumpChannel ch = jump_of(support::data_of(programs::trapjump)).ch;
  double h = 16.0 / 32768.0;
  EXPECT_GT(ch.froude2(r.yc - h), 1);  // supercritical below the root
  EXPECT_LT(ch.froude2(r.yc + h), 1);
}

TEST(Trapjump, DepthsHaveEqualMomentumAndTheLossIsTheDropOfEnergy) {
  Report r = report_of(support::run(programs::trapjump));
  ASSERT_EQ(r.results.size(), 6u);
  Jump jump = jump_of(support::data_of(programs::trapjump));
  const accurate::JumpChannel& ch = jump.ch;
  double y1 = std::round(r.yc * 2048) / 4096;  // Y1 in full, from the line "Y1,YC="
  double y2 = r.results[1], v1 = r.results[2], v2 = r.results[3], loss = r.results[4], power = r.results[5];
  EXPECT_NEAR(r.results[0], y1, 0.0005);

  // The conjugate depth lies within 2*YC/2^15 of the 15th tested depth,
  // which is printed to 0.0005.
  double h = 2 * r.yc / 32768 + 0.0005;
  double m1 = ch.momentum(y1);
  EXPECT_LT(ch.momentum(y2 - h), m1);
  EXPECT_GT(ch.momentum(y2 + h), m1);

  // Velocities Q/A; the loss is E1 - E2 (its slope in Y2 is Fr2^2 - 1,
  // below 1 in size, so Y2's last digit moves it by at most 0.0005).
  EXPECT_NEAR(v1, ch.velocity(y1), 0.0006);
  double dv2 = ch.Q * (ch.B + 2 * ch.M * y2) / std::pow(ch.area(y2), 2);  // |dV2/dY2|
  EXPECT_NEAR(v2, ch.velocity(y2), 0.0005 * dv2 + 0.0006);
  EXPECT_NEAR(loss, ch.energy(y1) - ch.energy(y2), 0.0011);
  EXPECT_NEAR(power, jump.GAM * ch.Q * loss / 1000, jump.GAM * ch.Q * 0.0005 / 1000 + 0.0006);
}

TEST(Trapjump, DepthsBeyondTheBracketsPinJustBelowTheirUpperEnds) {
  // Q = 1E6: the critical depth lies far above 16, so every pass raises the
  // lower end and YC = 16 - 16/2^15; the conjugate depth lies far above
  // 3*YC, so Y2 = 3*YC - 2*YC/2^15. Y2 shows in full through V2 = Q/A2.
  support::DataLines data = support::with_item(support::data_of(programs::trapjump), 0, 1, "1E6");
  support::Outcome run = support::run(programs::trapjump, data);
  EXPECT_EQ(run.status, 0) << run.err;
  Report r = report_of(run);
  ASSERT_EQ(r.results.size(), 6u);
  EXPECT_EQ(r.yc_text, " 15.99951 ");
  expect_fifteen_critical_passes(r);

  accurate::JumpChannel ch = jump_of(data).ch;
  double yc = 16 - 16.0 / 32768;
  double a2 = ch.Q / r.results[3];
  double y2 = (-ch.B + std::sqrt(ch.B * ch.B + 4 * ch.M * a2)) / (2 * ch.M);  // the depth of area A2
  // 14 or 16 passes would leave Y2 at least 4.8E-4 away.
  EXPECT_NEAR(y2, 3 * yc - 2 * yc / 32768, 1e-4);
}

// The rows a run on `data` recorded of series `k`, and its report.
std::vector<console::RecordedRow> recorded(const support::DataLines& data, std::size_t k, std::string& out) {
  support::Recorded run = support::recorded(programs::trapjump, data);
  EXPECT_EQ(run.status, 0) << run.err;
  out = run.out;
  std::vector<console::RecordedRow> found;
  for (const console::RecordedRow& row : run.rows)
    if (row.series == &programs::trapjump.method.series[k]) found.push_back(row);
  return found;
}

TEST(Trapjump, EachSearchEndsAtTheDepthItPrints) {
  // The built-in data, and a discharge whose depths lie beyond both brackets.
  for (const support::DataLines& data :
       {support::data_of(programs::trapjump), support::with_item(support::data_of(programs::trapjump), 0, 1, "1E6")}) {
    SCOPED_TRACE(data[0]);
    std::string out;
    std::vector<console::RecordedRow> critical = recorded(data, 1, out);
    std::vector<console::RecordedRow> conjugate = recorded(data, 0, out);
    ASSERT_EQ(critical.size(), 15u);
    ASSERT_EQ(conjugate.size(), 15u);
    Report r = report_of(support::run(programs::trapjump, data));
    float yc = critical.back().values[1];
    EXPECT_EQ(r.yc_text, console::free_format(yc));
    EXPECT_EQ(r.y1_text, console::free_format(0.5f * yc));
    // Y1,Y2, VI, V2, LOSS, POWER= and six fields of "###.### ": Y2 is the second.
    std::string line = lines_of(out).at(5);
    EXPECT_EQ(line.substr(27 + 8, 8), console::format_with(console::parse_template("###.### "), conjugate.back().values[1]));
    for (std::size_t i = 0; i < 15; ++i) {
      EXPECT_EQ(critical[i].values[0], i + 1);
      EXPECT_EQ(conjugate[i].values[0], i + 1);
    }
  }
}

TEST(Trapjump, TheLastConjugateDepthTestedHasTheMomentumBeforeTheJump) {
  std::string out;
  support::DataLines data = support::data_of(programs::trapjump);
  std::vector<console::RecordedRow> critical = recorded(data, 1, out);
  std::vector<console::RecordedRow> conjugate = recorded(data, 0, out);
  ASSERT_FALSE(critical.empty());
  ASSERT_FALSE(conjugate.empty());
  accurate::JumpChannel ch = jump_of(data).ch;
  double yc = critical.back().values[1];
  double y2 = conjugate.back().values[1];
  // Within the last bracket, 2 YC/2^15 wide, times dM/dY = A at Y2.
  EXPECT_NEAR(conjugate.back().values[2], ch.momentum(0.5 * yc), ch.area(y2) * 2 * yc / 32768 + 1e-4);
  EXPECT_NEAR(conjugate.back().values[2], ch.momentum(y2), 1e-4);
}

}  // namespace

namespace {

using CheckRow = support::CheckLine;
using support::check_lines;

// The data line of G, Q, B, M, GAM, run with --check.
support::Outcome check_run(const std::string& data) { return support::execute("trapjump", "--data - --check", data + "\n"); }

TEST(TrapjumpCheck, BuiltInDataAreWithinTheirBoundsAndGiveNoWarning) {
  support::Outcome run = support::execute("trapjump", "--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.substr(0, support::run(programs::trapjump).out.size()), support::run(programs::trapjump).out);
  std::vector<CheckRow> rows = check_lines(run.out);
  struct Case {
    const char* quantity;
    double accurate;  // as the accuracy table shows it
  } cases[] = {{"critical depth YC", 1.13200115}, {"conjugate depth Y2", 1.97375988}, {"head loss LOSS", 0.72726855}};
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].quantity);
    EXPECT_EQ(rows[i].quantity, cases[i].quantity);
    EXPECT_NEAR(rows[i].accurate_number(), cases[i].accurate, 5e-9);
    EXPECT_EQ(rows[i].verdict, "ok");
  }
}

TEST(TrapjumpCheck, RectangularChannelsMeetTheClosedForms) {
  // M = 0: yc = (q^2/g)^(1/3) with q = Q/B, and the conjugate depth of y1
  // is y1 (sqrt(1 + 8 Fr1^2) - 1)/2 with Fr1^2 = q^2/(g y1^3).
  struct Case {
    const char* data;
    double g, q;  // as the program holds them (singles)
  } cases[] = {{"9.806,16.,4.,0,9806.", static_cast<float>(9.806), 4}, {"32.2,100.,10.,0,62.4", static_cast<float>(32.2), 10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.data);
    support::Outcome run = check_run(k.data);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<CheckRow> rows = check_lines(run.out);
    ASSERT_EQ(rows.size(), 3u);
    double yc = std::cbrt(k.q * k.q / k.g), y1 = yc / 2;
    double y2 = y1 * (std::sqrt(1 + 8 * k.q * k.q / (k.g * y1 * y1 * y1)) - 1) / 2;
    double loss = std::pow(y2 - y1, 3) / (4 * y1 * y2);  // the rectangular channel's head loss
    EXPECT_NEAR(rows[0].accurate_number(), yc, 1e-8 * yc);
    EXPECT_NEAR(rows[1].accurate_number(), y2, 1e-8 * y2);
    EXPECT_NEAR(rows[2].accurate_number(), loss, 1e-8 * loss);
    for (const CheckRow& r : rows) EXPECT_EQ(r.verdict, "ok") << r.quantity;
  }
}

TEST(TrapjumpCheck, ACriticalDepthAboveTheFixedBracketComesOutOutside) {
  // Q = 1E6: the critical depth, 258.741 (Q^2 T = G A^3 there to 1e-6),
  // lies far above 16; Y1 = YC/2 is then no half of it, and the jump's rows
  // are off too. Y2 stays inside its own bracket [YC, 3 YC], which cannot
  // fail while YC is right: from Y1 = YC/2 the jump reaches about 1.8 YC.
  support::Outcome run = check_run("9.806,1E6,4.,.4,9806.");
  EXPECT_EQ(run.status, 0);
  std::vector<CheckRow> rows = check_lines(run.out);
  ASSERT_EQ(rows.size(), 3u);
  double yc = rows[0].accurate_number(), area = (0.4 * yc + 4) * yc;
  EXPECT_NEAR(1e12 * (4 + 0.8 * yc) / (9.806 * area * area * area), 1, 1e-6);
  EXPECT_EQ(rows[0].reason, "the critical depth 258.741 lies above the bracket [0, 16]");
  EXPECT_EQ(rows[1].reason.rfind("Y1 = YC/2 = 7.99976 is not half the critical depth 258.741", 0), 0u) << rows[1].reason;
  for (const CheckRow& r : rows) EXPECT_EQ(r.verdict, "OUTSIDE") << r.quantity;
  EXPECT_NE(run.err.find("trapjump: warning: critical depth YC (m) printed 15.99951, accurate 258.74"), std::string::npos)
      << run.err;
}

TEST(TrapjumpCheck, DataThePhysicsHasNotAreWarnedBeforeTheRun) {
  struct Case {
    const char* data;
    const char* warning;
  } cases[] = {
      {"0,16.,4.,.4,9806.", "G = 0: gravity must be positive"},
      {"9.806,-16.,4.,.4,9806.", "Q = -16: no discharge downstream"},
      {"9.806,16.,-4.,.4,9806.", "B = -4: a negative bottom width"},
      {"9.806,16.,0,0,9806.", "B = 0 and M = 0: the channel has no width"},
      {"9.806,16.,4.,-.4,9806.", "M = -0.4: a negative side slope narrows the channel upward"},
      {"9.806,16.,4.,.4,0", "GAM = 0: the specific weight of water must be positive"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.data);
    support::Outcome run = support::execute("trapjump", "--data -", std::string(k.data) + "\n");
    EXPECT_EQ(run.err.rfind(std::string("trapjump: warning: ") + k.warning + "\n", 0), 0u) << run.err;
  }
}

}  // namespace
