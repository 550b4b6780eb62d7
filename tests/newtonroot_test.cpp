// A root of a quadratic plus a sine term by nine Newton-Raphson steps.
#include <cmath>

#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr const char* kTitle = "EXAMPLE OF NEWTON-RAPHSON ROOT FINDING";

double builtin_f(double x) { return ((-0.5 * x + 1) * x + 1.55) + std::sin(1.5708 * x); }

// The nine step lines as (estimate, value there) pairs.
std::vector<std::pair<double, double>> steps(const support::Run& run) {
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.size(), 13u);
  std::vector<std::pair<double, double>> xs;
  for (std::size_t i = 3; i < 12 && i < lines.size(); ++i) {
    std::vector<double> n = numbers_in(lines[i]);
    xs.push_back({n.at(0), n.at(1)});
  }
  return xs;
}

TEST(Newtonroot, EchoLineTakesTheNextZoneWithoutWrap) {
  std::string echo = lines_of(support::run(programs::newtonroot).out).at(2);
  EXPECT_EQ(echo.find(" 1 "), 42u);      // A1 at column 43
  EXPECT_EQ(echo.find("-.5  1  1.5708 "), 56u);  // A2, A3, OMEGA back to back from column 57
  EXPECT_EQ(echo.find(" .95 "), 84u);   // X0 at column 85
}

TEST(Newtonroot, ResultIsTheRootAndEachValueIsFAtItsEstimate) {
  support::Run run = support::run(programs::newtonroot);
  for (const auto& [x, fx] : steps(run)) {
    SCOPED_TRACE(x);
    // Seven printed digits of x move F by at most |F'| |x| 5e-7; F's own
    // print rounding adds 5e-7 relative, single rounding a few 1e-8.
    double slope = std::abs(-x + 1) + 1.5708;
    EXPECT_NEAR(builtin_f(x), fx, slope * std::abs(x) * 5e-7 + std::abs(fx) * 5e-7 + 1e-7);
  }
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.back(), "X=-.5845831 ");
  double x = numbers_in(lines.back()).at(0);
  // The root, -0.58458310, to the printed digits and single precision.
  EXPECT_NEAR(x, -0.58458310, 1e-7);
  EXPECT_LT(std::abs(builtin_f(x)), 2.6 * 1e-7);  // |F'| near the root is about 2.54
}

TEST(Newtonroot, WithoutTheSineTermItIsNewtonOnTheQuadratic) {
  // A3 = 0 or OMEGA = 0 removes the sine term and its derivative alike.
  const char* cases[] = {" 1.55,1.,-.5,0,1.5708,4", " 1.55,1.,-.5,1.,0,4"};
  for (const char* data : cases) {
    SCOPED_TRACE(data);
    support::Run run = support::run(programs::newtonroot, {data});
    EXPECT_EQ(run.status, 0);
    double x = 4;
    for (const auto& [printed, fx] : steps(run)) {
      x = x - (1.55 + x - 0.5 * x * x) / (1 - x);  // Newton in double on 1.55 + x - 0.5 x^2
      EXPECT_NEAR(printed, x, 1e-6 * std::abs(x));
    }
    // The quadratic's root 1 + sqrt(4.1), reached within the nine steps.
    EXPECT_NEAR(numbers_in(lines_of(run.out).back()).at(0), 1 + std::sqrt(4.1), 1e-6);
  }
}

TEST(Newtonroot, ZeroDerivativeIsADivisionByZero) {
  // Without the sine term FD(x) = 1 - x, zero at the start X0 = 1.
  support::Run run = support::run(programs::newtonroot, {" 1.55,1.,-.5,0,1.5708,1"});
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kTitle);
  EXPECT_EQ(lines[2].rfind("A0, A1, A2 A3M OMEGA, X0= 1.55 ", 0), 0u);
  EXPECT_EQ(run.err, "newtonroot: Division by zero\n");
}

}  // namespace
