// A root of a quadratic plus a sine term by nine Newton-Raphson steps.
#include <cmath>
#include <sstream>

#include "accurate/newtonroot.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr const char* kTitle = "EXAMPLE OF NEWTON-RAPHSON ROOT FINDING";

// The function of data lines, as decimals.
accurate::NewtonFunction function_of(const support::DataLines& data) {
  support::Items items(data);
  accurate::NewtonFunction fn;
  for (double* datum : {&fn.A0, &fn.A1, &fn.A2, &fn.A3, &fn.OMEGA, &fn.X0}) *datum = items.single();
  return fn;
}

accurate::NewtonFunction built_in_function() { return function_of(support::data_of(programs::newtonroot)); }

// A run with its series recorded, and its report.
support::Recorded recorded(const support::DataLines& data) { return support::recorded(programs::newtonroot, data); }

// The nine step lines as (estimate, value there) pairs.
std::vector<std::pair<double, double>> steps(const support::Outcome& run) {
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
  support::Outcome run = support::run(programs::newtonroot);
  const accurate::NewtonFunction fn = built_in_function();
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
    support::Recorded run = recorded(support::with_item(support::data_of(programs::newtonroot), 0, 5, x0));
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 13u);
    ASSERT_EQ(run.rows.size(), 9u);
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const console::RecordedRow& row = run.rows[i];
      EXPECT_EQ(row.series, &programs::newtonroot.method.series[0]);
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
    support::Outcome run = support::run(programs::newtonroot, data);
    EXPECT_EQ(run.status, 0);
    accurate::NewtonFunction quadratic = function_of(data);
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
  support::Outcome run = support::run(programs::newtonroot, support::with_item(data, 0, 5, "1"));
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kTitle);
  EXPECT_EQ(lines[2].rfind("A0, A1, A2 A3M OMEGA, X0= 1.55 ", 0), 0u);
  EXPECT_EQ(run.err, "newtonroot: Division by zero\n");
  // Warned of before the run, as the data show it: F'(1) = 1 - 1.
  EXPECT_EQ(run.warnings, std::vector<std::string>{"X0 = 1: F'(X0) = 0, so the first Newton step divides by zero and "
                                                   "the run stops (Division by zero)"});
}

TEST(NewtonrootCheck, AMultipleRootIsARootTheStepsApproachLinearly) {
  // x^2 and (x - 1)^2 have a double root without a sign change. Newton's
  // step halves the distance to it exactly: from X0 the ninth estimate is
  // the root + (X0 - root)/2^9, and F there (X0 - root)^2/2^18 (closed forms).
  struct Case {
    const char* data;
    double root, x9, f9;
  } cases[] = {
      {"0,0,1.,0,0,1.", 0, 1.0 / 512, 1.0 / 262144},
      {"1.,-2.,1.,0,0,3.", 1, 1 + 2.0 / 512, 4.0 / 262144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::run(programs::newtonroot, {c.data});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.warnings, std::vector<std::string>{});
    ASSERT_EQ(run.rows.size(), 2u);
    const accurate::Row &x = run.rows[0], &fx = run.rows[1];
    ASSERT_TRUE(x.accurate.has_value()) << x.reason;
    EXPECT_NEAR(*x.accurate, c.root, 1e-12);
    EXPECT_NEAR(x.printed_value, c.x9, 1e-6 * c.x9);
    EXPECT_NEAR(fx.printed_value, c.f9, 1e-5 * c.f9);
    EXPECT_NE(x.reason.find("converge only linearly, each cutting the distance by a factor 0.5"), std::string::npos)
        << x.reason;
    for (const accurate::Row& row : run.rows) EXPECT_EQ(row.status, accurate::Status::Ok) << row.reason;
  }
  // x^2 + 1 has a minimum of |F| at 0 that does not reach 0: no root.
  support::Outcome none = support::run(programs::newtonroot, {"1.,0,1.,0,0,.5"});
  ASSERT_EQ(none.rows.size(), 2u);
  EXPECT_FALSE(none.rows[0].accurate.has_value());
  EXPECT_NE(none.rows[0].reason.find("nor a minimum of |F| reaching 0"), std::string::npos) << none.rows[0].reason;
}


TEST(NewtonrootCheck, RowsAgainstTheRootAndItsValueZero) {
  // Of 1.55 + x - 0.5 x^2, with 1.55 as the program holds it (a single).
  const double quadratic_root = 1 + std::sqrt(1 + 2 * static_cast<double>(1.55f));
  struct Case {
    const char* data;
    double root;  // the accurate root, in closed form
    const char* verdict;
    const char* warning;  // on standard error, "" for none
  } cases[] = {
      // The built-in data: the root of the data held in single, by mpmath's
      // findroot at 40 digits.
      {" 1.55,1.,-.5,1.,1.5708,.95", -0.58458309174, "ok", ""},
      {"1.55,1.,-.5,0,1.5708,4", quadratic_root, "ok", ""},
      {"0,0,0,1,2,1.4", std::acos(-1.0) / 2, "ok", ""},  // sin(2 x): the root pi/2
      // From 1000 nine steps stop 0.58 short of the root.
      {"1.55,1.,-.5,0,1.5708,1000", quadratic_root, "OUTSIDE", "they have not converged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("newtonroot", "--data - --check", std::string(c.data) + "\n");
    EXPECT_EQ(run.status, 0);
    std::vector<support::CheckLine> rows = support::check_lines(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(numbers_in(rows[0].line).at(1), c.root, 1e-8 * std::fabs(c.root));
    EXPECT_EQ(numbers_in(rows[1].line).at(1), 0);
    for (const support::CheckLine& row : rows) EXPECT_EQ(row.verdict, c.verdict);
    if (*c.warning == 0) EXPECT_EQ(run.err, "");
    else EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
  }
}

TEST(NewtonrootCheck, ReasonCountsThePrintedSignificantDigits) {
  // Roots of x^2 - c, found and counted whatever their size: the point, the
  // sign and the exponent are no digits.
  struct Case {
    const char* data;
    const char* printed;
    double root;  // of the data as the program holds them (singles)
    const char* digits;
  } cases[] = {
      {"-2.,0,1.,0.,1.,1.", "1.414214", std::sqrt(2.0), "right to its 7 printed digits"},
      {"-2.,0,1.,0.,1.,-1.", "-1.414214", -std::sqrt(2.0), "right to its 7 printed digits"},
      {"-2E-20,0,1,0,1,1E-10", "1.414214E-10", std::sqrt(static_cast<double>(2e-20f)), "right to its 7 printed digits"},
      {"-.25,0,1,0,1,1", ".5", 0.5, "right to its 1 printed digit,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::run(programs::newtonroot, {c.data});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 2u);
    const accurate::Row& x = run.rows[0];
    EXPECT_EQ(x.printed, c.printed);
    ASSERT_TRUE(x.accurate.has_value()) << x.reason;
    EXPECT_NEAR(*x.accurate, c.root, 1e-9 * std::fabs(c.root));
    EXPECT_NE(x.reason.find(c.digits), std::string::npos) << x.reason;
    EXPECT_TRUE(x.ok()) << x.reason;
  }
}

TEST(NewtonrootCheck, FunctionsWithoutARootWarnBeforeAndAfterTheRun) {
  struct Case {
    const char* data;
    const char* before;  // the data warning
    int status;
  } cases[] = {
      // 1.55 + x^2 stays positive: the steps wander and no row has an answer.
      {"1.55,0,1,0,1.5708,.95",
       "A0 = 1.55, A1 = 0, A2 = 1 without the sine term: the quadratic has no real root (A1^2 - 4 A0 A2 = -6.2)", 0},
      // A constant: F' = 0 stops the run at once.
      {"1.55,0,0,1,0,.95", "A1 = A2 = 0 and OMEGA = 0: F is the constant A0 = 1.55, with no root to seek", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("newtonroot", "--data - --check", std::string(c.data) + "\n");
    EXPECT_EQ(run.status, c.status);
    std::vector<std::string> err = lines_of(run.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0], "newtonroot: warning: " + std::string(c.before));
    if (c.status == 0) {
      ASSERT_EQ(err.size(), 3u);
      for (std::size_t i = 1; i < err.size(); ++i) EXPECT_NE(err[i].find("no accurate answer"), std::string::npos);
      for (const support::CheckLine& row : support::check_lines(run.out)) EXPECT_EQ(row.verdict, "OUTSIDE");
    }
  }
}

}  // namespace
