// Simpson's rule for G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) on [1, 2], 20
// intervals: pair by pair (simpsonrule) and as one weighted sum (simpsonsum).
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "accurate/simpsonrule.h"
#include "accurate/simpsonsum.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

const accurate::SimpsonIntegral kIntegral;
const double kH = kIntegral.h();

// Composite Simpson in double on [1, y], with exact nodes.
double simpson(double y) {
  int n = static_cast<int>(std::lround((y - 1) / kH));
  return accurate::simpson([](double x) { return kIntegral.g(x); }, 1, y, n);
}

// Simpson's error on [1, y]: (y - 1) h^4 max|G''''| / 180, with
// |G''''| = |-6/y^4 + 40 1.57^4 sin(1.57 y)| <= 6 + 40 1.57^4.
double simpson_error(double y) { return (y - 1) * std::pow(kH, 4) * (6 + 40 * std::pow(kIntegral.K, 4)) / 180; }

// What single precision may cost either program: the stores of the running
// sum (at most about 2e-5 after scaling by H/3), the single node values and
// abscissas (|G'| < 70 times 1.2e-7, about 1e-5), and seven printed digits
// (5e-6): together under 5e-5.
constexpr double kRounding = 5e-5;

// The rows a run of a program without data records, with its report.
struct Recorded {
  std::string out;
  std::vector<console::RecordedRow> rows;
};
Recorded recorded(const app::Program& program) {
  support::Recorded run = support::recorded(program);
  return {run.out, std::move(run.rows)};
}

// A recorded node: at a whole index times the single H plus 1, with G there.
void expect_node(const console::RecordedRow& row, int index) {
  SCOPED_TRACE(index);
  EXPECT_EQ(row.values[0], static_cast<float>(index));
  EXPECT_EQ(row.values[1], static_cast<float>(index * static_cast<double>(0.05f) + 1));
  EXPECT_NEAR(row.values[2], kIntegral.g(row.values[1]), 1e-5);
}

TEST(Simpsonrule, RecordedPairsAreThePrintedLinesAndTheirNodesGiveEachTotal) {
  Recorded run = recorded(programs::simpsonrule);
  std::vector<std::string> lines = lines_of(run.out);
  const console::Series& nodes = programs::simpsonrule.method.series[0];
  const console::Series& pairs = programs::simpsonrule.method.series[1];
  ASSERT_EQ(run.rows.size(), 40u);
  // Per pair: G at its left, right and middle node, then the printed line.
  const double h = static_cast<float>((2.0f - 1.0f) / 20);
  float v = 0;
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const console::RecordedRow* pair = &run.rows[4 * k];
    for (int n = 0; n < 3; ++n) ASSERT_EQ(pair[n].series, &nodes);
    ASSERT_EQ(pair[3].series, &pairs);
    expect_node(pair[0], 2 * k);
    expect_node(pair[1], 2 * k + 2);
    expect_node(pair[2], 2 * k + 1);
    // The running total from the recorded node values, in the program's order.
    v = static_cast<float>(((static_cast<double>(pair[0].values[2]) + pair[1].values[2]) + 4.0 * pair[2].values[2]) *
                               h / 3 +
                           v);
    EXPECT_EQ(pair[3].values[0], pair[1].values[1]);
    EXPECT_EQ(pair[3].values[1], v);
    EXPECT_EQ(lines.at(k + 2), "  Y=" + console::free_format(pair[3].values[0]) + "  V=" +
                                   console::free_format(pair[3].values[1]));
  }
}

TEST(Simpsonsum, RecordedNodesAreEachNodeOnceWithItsSimpsonWeight) {
  Recorded run = recorded(programs::simpsonsum);
  ASSERT_EQ(run.rows.size(), 21u);
  // The ends first, then the odd nodes, then the even interior ones.
  std::vector<int> order = {0, 20};
  for (int i = 1; i <= 19; i += 2) order.push_back(i);
  for (int i = 2; i <= 18; i += 2) order.push_back(i);
  double sum = 0;
  for (std::size_t n = 0; n < order.size(); ++n) {
    const console::RecordedRow& row = run.rows[n];
    EXPECT_EQ(row.series, &programs::simpsonsum.method.series[0]);
    expect_node(row, order[n]);
    float weight = order[n] == 0 || order[n] == 20 ? 1 : order[n] % 2 == 1 ? 4 : 2;
    EXPECT_EQ(row.values[3], weight);
    sum += row.values[3] * row.values[2];
  }
  // The weighted sum of the recorded values times H/3 is the printed integral.
  EXPECT_NEAR(sum * kH / 3, numbers_in(lines_of(run.out).at(1)).at(0), kRounding);
}

TEST(Simpsonrule, EachLineIsTheIntegralUpToItsRightEnd) {
  std::vector<std::string> lines = lines_of(support::run(programs::simpsonrule).out);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[12], "");
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(lines[k + 1]);
    std::vector<double> n = numbers_in(lines[k + 1]);
    ASSERT_EQ(n.size(), 2u);
    double y = 1 + 0.1 * k;
    EXPECT_EQ(lines[k + 1].rfind("  Y=" + console::free_format(static_cast<float>(y)) + "  V=", 0), 0u);
    EXPECT_NEAR(n[1], simpson(y), kRounding);
    EXPECT_NEAR(simpson(y), kIntegral.integral(1, y), simpson_error(y));
  }
}

TEST(Simpsonsum, AgreesWithThePairByPairTotalAndTheAnalyticIntegral) {
  std::vector<std::string> sum = lines_of(support::run(programs::simpsonsum).out);
  ASSERT_EQ(sum.size(), 2u);
  double v_sum = numbers_in(sum[1]).at(0);
  double v_rule = numbers_in(lines_of(support::run(programs::simpsonrule).out).at(11)).at(1);
  // The same composite sum in double, within Simpson's error of the exact
  // integral 31.1342576; each program within its rounding of that sum.
  EXPECT_NEAR(kIntegral.integral(1, 2), 31.1342576, 1e-7);
  EXPECT_NEAR(simpson(2), kIntegral.integral(1, 2), simpson_error(2));
  EXPECT_NEAR(v_sum, simpson(2), kRounding);
  EXPECT_NEAR(v_rule, simpson(2), kRounding);
  EXPECT_NEAR(v_sum, v_rule, 2 * kRounding);
}

TEST(SimpsonCheck, BuiltInRunsAreWithinTheirBoundsAndWarnOfNothing) {
  struct Case {
    const char* program;
    std::vector<const char*> accurate;  // the accurate column, as the accuracy table shows it
  } cases[] = {
      {"simpsonrule", {" 20.3099135 ", " 31.1342576 "}},
      {"simpsonsum", {" 31.1342576 "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    support::Outcome run = support::execute(c.program, "--check");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<support::CheckLine> rows = support::check_lines(run.out);
    ASSERT_EQ(rows.size(), c.accurate.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].line);
      EXPECT_TRUE(rows[i].ok);
      EXPECT_NE(rows[i].line.find(c.accurate[i]), std::string::npos);
    }
  }
}

// A run as the program records it: the totals V printed in order.
accurate::RunView printed_totals(const std::vector<std::string>& printed) {
  accurate::RunView run;
  for (const std::string& text : printed) {
    accurate::Result result;
    result.name = "V";
    result.value = std::stod(text);
    result.printed = text;
    run.results.push_back(result);
  }
  return run;
}

TEST(SimpsonCheck, AccurateIntegralAgreesWithQuadratureAndFarTotalsAreOutside) {
  // The closed form against adaptive quadrature of G itself; a printed total
  // 1e-4 off the integral is outside the bound of about 3e-5 that Simpson's
  // bias, the single stores and the digits allow.
  const std::vector<std::string> rule_ok = {"4.356178", "8.658962", "12.81199", "16.72378", "20.30992",
                                            "23.4951",  "26.21498", "28.41774", "30.06529", "31.13426"};
  std::vector<std::string> rule_far = rule_ok;
  rule_far[9] = "31.13436";
  struct Case {
    const char* name;
    accurate::Check check;
    std::vector<std::string> printed;
    std::vector<double> upper;
    std::vector<bool> ok;
  } cases[] = {
      {"simpsonrule", accurate::simpsonrule, rule_ok, {1.5, 2}, {true, true}},
      {"simpsonrule far", accurate::simpsonrule, rule_far, {1.5, 2}, {true, false}},
      {"simpsonsum", accurate::simpsonsum, {"31.13427"}, {2}, {true}},
      {"simpsonsum far", accurate::simpsonsum, {"31.13416"}, {2}, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<accurate::Row> rows = c.check(printed_totals(c.printed));
    ASSERT_EQ(rows.size(), c.upper.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].quantity);
      ASSERT_TRUE(rows[i].accurate);
      double quadrature = accurate::integrate([](double y) { return kIntegral.g(y); }, 1, c.upper[i]);
      EXPECT_NEAR(*rows[i].accurate, quadrature, 1e-9);
      EXPECT_EQ(rows[i].ok(), c.ok[i]);
      EXPECT_GT(rows[i].allowed, 1e-5);
      EXPECT_LT(rows[i].allowed, 5e-5);
    }
  }
}

TEST(SimpsonCheck, ARunCutShortHasNoRowForWhatItDidNotPrint) {
  EXPECT_EQ(accurate::simpsonrule(printed_totals({"4.356178", "8.658962"})).size(), 0u);
  EXPECT_EQ(accurate::simpsonrule(printed_totals({"4.356178", "8.658962", "12.81199", "16.72378", "20.30992"})).size(), 1u);
  EXPECT_EQ(accurate::simpsonsum(printed_totals({})).size(), 0u);
}

}  // namespace
