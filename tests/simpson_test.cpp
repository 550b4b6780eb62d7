// Simpson's rule for G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) on [1, 2], 20
// intervals: pair by pair (simpsonrule) and as one weighted sum (simpsonsum).
#include <cmath>
#include <sstream>

#include "tests/models/numerics.h"
#include "tests/models/simpson.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

const models::SimpsonIntegral kIntegral;
const double kH = kIntegral.h();

// Composite Simpson in double on [1, y], with exact nodes.
double simpson(double y) {
  int n = static_cast<int>(std::lround((y - 1) / kH));
  return models::simpson([](double x) { return kIntegral.g(x); }, 1, y, n);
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
Recorded recorded(const console::Program& program) {
  Recorded r;
  std::ostringstream out, err;
  console::Console console(console::DataList(program.data), out, support::fixed_clock, [] {});
  console.record_rows_to(&r.rows);
  console::run_program(program, console, err);
  r.out = out.str();
  return r;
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
  const console::Series& nodes = programs::simpsonrule.series[0];
  const console::Series& pairs = programs::simpsonrule.series[1];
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
    EXPECT_EQ(row.series, &programs::simpsonsum.series[0]);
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

}  // namespace
