// Simpson's rule for G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) on [1, 2], 20
// intervals: pair by pair (simpsonrule) and as one weighted sum (simpsonsum).
#include <cmath>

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
