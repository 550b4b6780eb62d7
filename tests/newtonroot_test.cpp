// A root of a quadratic plus a sine term by nine Newton-Raphson steps.
#include <cmath>
#include <sstream>

#include "tests/models/newtonroot.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr const char* kTitle = "EXAMPLE OF NEWTON-RAPHSON ROOT FINDING";

models::Newtonroot built_in_function() { return models::Newtonroot::from(support::data_of(programs::newtonroot)); }

// The rows a run records, with its report.
struct Recorded {
  std::string out;
  std::vector<console::RecordedRow> rows;
};
Recorded recorded(const support::DataLines& data) {
  Recorded r;
  std::vector<console::DataLine> lines;
  for (const std::string& text : data) lines.push_back({text, static_cast<int>(lines.size()) + 1});
  std::ostringstream out, err;
  console::Console console(console::DataList(std::move(lines), "DATA"), out, support::fixed_clock, [] {});
  console.record_rows_to(&r.rows);
  console::run_program(programs::newtonroot, console, err);
  r.out = out.str();
  return r;
}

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
  const models::Newtonroot fn = built_in_function();
  for (const auto& [x, fx] : steps(run)) {
    SCOPED_TRACE(x);
    // Seven printed digits of x move F by at most |F'| |x| 5e-7; F's own
    // print rounding adds 5e-7 relative, single rounding a few 1e-8.
    double slope = std::abs(2 * fn.A2 * x + fn.A1) + std::abs(fn.A3 * fn.OMEGA);
    EXPECT_NEAR(fn.f(x), fx, slope * std::abs(x) * 5e-7 + std::abs(fx) * 5e-7 + 1e-7);
  }
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.back(), "X=-.5845831 ");
  double x = numbers_in(lines.back()).at(0);
  // The root, -0.58458310, to the printed digits and single precision.
  EXPECT_NEAR(x, -0.58458310, 1e-7);
  EXPECT_LT(std::abs(fn.f(x)), 2.6 * 1e-7);  // |F'| near the root is about 2.54
}

TEST(Newtonroot, EachRecordedStepIsItsPrintedLine) {
  // The built-in start, and a start on the other side of the root.
  for (const char* x0 : {".95", "-3"}) {
    SCOPED_TRACE(x0);
    Recorded run = recorded(support::with_item(support::data_of(programs::newtonroot), 0, 5, x0));
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 13u);
    ASSERT_EQ(run.rows.size(), 9u);
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const console::RecordedRow& row = run.rows[i];
      EXPECT_EQ(row.series, &programs::newtonroot.series[0]);
      EXPECT_EQ(row.values[0], static_cast<float>(i + 1));
      EXPECT_EQ(lines[i + 3], console::free_format(row.values[1]) + console::free_format(row.values[2]));
    }
    EXPECT_EQ(lines.back(), "X=" + console::free_format(run.rows.back().values[1]));
  }
}

TEST(Newtonroot, WithoutTheSineTermItIsNewtonOnTheQuadratic) {
  // A3 = 0 or OMEGA = 0 removes the sine term and its derivative alike;
  // both start from X0 = 4.
  const support::DataLines from_four = support::with_item(support::data_of(programs::newtonroot), 0, 5, "4");
  for (std::size_t item : {3u, 4u}) {
    support::DataLines data = support::with_item(from_four, 0, item, "0");
    SCOPED_TRACE(data[0]);
    support::Run run = support::run(programs::newtonroot, data);
    EXPECT_EQ(run.status, 0);
    models::Newtonroot quadratic = models::Newtonroot::from(data);
    quadratic.A3 = 0;  // Newton in double on 1.55 + x - 0.5 x^2
    std::vector<double> xs = quadratic.steps(9);
    std::vector<std::pair<double, double>> printed = steps(run);
    ASSERT_EQ(printed.size(), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(printed[i].first, xs[i], 1e-6 * std::abs(xs[i]));
    // The quadratic's root 1 + sqrt(4.1), reached within the nine steps.
    EXPECT_NEAR(numbers_in(lines_of(run.out).back()).at(0), 1 + std::sqrt(4.1), 1e-6);
  }
}

TEST(Newtonroot, ZeroDerivativeIsADivisionByZero) {
  // Without the sine term FD(x) = 1 - x, zero at the start X0 = 1.
  support::DataLines data = support::with_item(support::data_of(programs::newtonroot), 0, 3, "0");
  support::Run run = support::run(programs::newtonroot, support::with_item(data, 0, 5, "1"));
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kTitle);
  EXPECT_EQ(lines[2].rfind("A0, A1, A2 A3M OMEGA, X0= 1.55 ", 0), 0u);
  EXPECT_EQ(run.err, "newtonroot: Division by zero\n");
}

}  // namespace
