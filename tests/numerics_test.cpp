// The accurate library's numerical tools on their hard cases: roots where
// neighbouring doubles lie farther apart than any fixed width, integrands
// with a singular end or too wild to resolve, a march to a time that is no
// multiple of its step; each within its stated bound of work. And a check
// that throws or would not end, made into rows without an accurate answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "accurate/accurate.h"

namespace {

// The work a call does, as the tools count it.
template <class Call>
long work_of(Call call) {
  long before = accurate::work_done();
  call();
  return accurate::work_done() - before;
}

TEST(Numerics, RootsEndAtTheirDoublesAtEveryScale) {
  struct Case {
    const char* what;
    double root, lo, hi;
    double width;  // 0: the default, 1e-12 of the root
  } cases[] = {
      {"near 1e-300 in [0, 1]", 1e-300, 0, 1, 0},
      {"at 8, where doubles are 1.8e-15 apart", 8, 0, 100, 0},
      {"at 8, a width finer than the doubles there", 8, 0, 100, 1e-15},
      {"near 1e6, the ends given high to low", 1e6 + 0.3, 1e7, 0, 1e-15},
      {"near 1e30", 1.234e30, 0, 1e31, 0},
      {"near 1e30, a width finer than the doubles there", 1.234e30, 1e29, 1e31, 1},
      {"near -1e300 in the widest bracket", -1e300, -std::numeric_limits<double>::max(),
       std::numeric_limits<double>::max(), 1e-300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double r = c.root;
    // A step at the root: only a bracket's signs, never a zero, tell where it is.
    auto step = [r](double x) { return x < r ? -1.0 : 1.0; };
    double x = 0;
    long work = work_of([&] { x = accurate::find_root(step, c.lo, c.hi, c.width); });
    double tolerance = c.width > 0 ? std::fmax(c.width, 2 * std::fabs(std::nextafter(r, 0.0) - r)) : 1e-12 * std::fabs(r);
    EXPECT_NEAR(x, r, tolerance);
    EXPECT_LE(work, 2102);
  }
}

TEST(Numerics, ARootIsBisectedFromASignChangeAndRefusedWithoutOneOrFiniteEnds) {
  const double inf = std::numeric_limits<double>::infinity();
  const char* no_change = "the root's bracket shows no sign change";
  const char* not_finite = "an end of the root's bracket is not a finite number";
  struct Case {
    const char* what;
    double (*f)(double);
    double lo, hi;
    double root;                    // the root found, if no message
    const char* message = nullptr;  // the refusal
  } cases[] = {
      {"rising", [](double x) { return x * x - 2; }, 0, 2, std::sqrt(2.0)},
      {"falling", [](double x) { return 2 - x * x; }, 0, 2, std::sqrt(2.0)},
      {"a root at the lower end", [](double x) { return x - 1; }, 1, 3, 1},
      {"a root at the upper end", [](double x) { return x - 3; }, 1, 3, 3},
      {"no sign change", [](double x) { return x - 1; }, 2, 3, 0, no_change},
      {"no sign change around a minimum", [](double x) { return x * x + 1; }, -1, 1, 0, no_change},
      {"two roots, no sign change", [](double x) { return x * x - 0.25; }, -1, 1, 0, no_change},
      {"NaN at an end", [](double x) { return std::sqrt(x); }, -1, 1, 0,
       "the function is NaN at an end of the root's bracket"},
      {"an infinite end", [](double x) { return x - 1; }, 0, inf, 0, not_finite},
      {"a NaN end", [](double x) { return x - 1; }, std::nan(""), 1, 0, not_finite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      double x = accurate::find_root(c.f, c.lo, c.hi);
      EXPECT_EQ(c.message, nullptr) << "no throw";
      EXPECT_NEAR(x, c.root, 1e-12 * (c.hi - c.lo));
    } catch (const std::invalid_argument& e) {
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// The lower end of the last bracket a width was asked for.
double asked_at = 0;
double coarse_width(double lo) {
  asked_at = lo;
  return 1e-3;
}

TEST(Numerics, ARootNearAGuessGrowsItsBracketOrIsNone) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double root;  // NaN: none expected
    double guess;
    double lowest = 0;  // the bracket's lower end that coarse_width is asked at; 0: the default width
  } cases[] = {
      {"in [guess/2, 2 guess]", 3, 2},
      {"far below the guess", 1e-20, 1e5},
      {"far above the guess", 1e25, 1},
      {"to a width from the bracket's lower end", 0.7, 1, 0.5},
      {"to a width from a bracket grown down", 0.1, 1, 0.0625},
      {"beyond 1e30", 1e40, 1},
      {"a guess of 0", 3, 0},
      {"a negative guess, the root of its sign", -3, -2},
      {"an infinite guess", 3, inf},
      {"a NaN guess", 3, std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double r = c.root;
    auto step = [r](double x) { return x < r ? -1.0 : 1.0; };
    bool expected = r > 0 && r <= 1e30 && c.guess > 0 && std::isfinite(c.guess);
    asked_at = 0;
    std::optional<double> x;
    long work = work_of([&] { x = accurate::root_near(step, c.guess, c.lowest > 0 ? coarse_width : nullptr); });
    EXPECT_LE(work, 400 + 2102);
    ASSERT_EQ(x.has_value(), expected);
    if (!expected) continue;
    EXPECT_NEAR(*x, r, c.lowest > 0 ? 1e-3 : 1e-12 * r);
    EXPECT_EQ(asked_at, c.lowest);
  }
}

TEST(Numerics, QuadratureResolvesSingularEndsAndStopsAtItsBudget) {
  struct Case {
    const char* what;
    double (*f)(double);
    double a, b, integral;
  } cases[] = {
      {"1/sqrt(x) on [0, 1]", [](double x) { return 1 / std::sqrt(x); }, 0, 1, 2},
      {"the same from 1 down to 0", [](double x) { return 1 / std::sqrt(x); }, 1, 0, -2},
      {"ln x on [0, 1]", [](double x) { return std::log(x); }, 0, 1, -1},
      {"x^-0.9 on [0, 1], nearly not integrable", [](double x) { return std::pow(x, -0.9); }, 0, 1, 10},
      {"exp on [0, 1]", [](double x) { return std::exp(x); }, 0, 1, std::exp(1.0) - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accurate::Quadrature q;
    long work = work_of([&] { q = accurate::quadrature(c.f, c.a, c.b); });
    EXPECT_TRUE(q.resolved);
    EXPECT_NEAR(q.value, c.integral, 1e-11 * std::fabs(c.integral));
    EXPECT_EQ(work, q.evaluations);
    EXPECT_LE(q.evaluations, accurate::kQuadratureEvaluations);
  }

  // Unresolved: 1.6e7 periods in [0, 1], where no interval the budget can
  // afford is short enough; and a singularity at 1, where the doubles stop
  // the halving 1e-13 short of it, with 6e-7 of the integral still to come.
  struct Unresolved {
    const char* what;
    double (*f)(double);
    double integral;
  } unresolved[] = {
      {"sin(1e8 x) on [0, 1]", [](double x) { return std::sin(1e8 * x); }, (1 - std::cos(1e8)) / 1e8},
      {"1/sqrt(1 - x) on [0, 1]", [](double x) { return 1 / std::sqrt(1 - x); }, 2},
  };
  for (const Unresolved& c : unresolved) {
    SCOPED_TRACE(c.what);
    accurate::Quadrature q = accurate::quadrature(c.f, 0, 1, 1e-12, 3000);
    EXPECT_FALSE(q.resolved);
    EXPECT_LE(q.evaluations, 3000);
    EXPECT_LE(std::fabs(q.value - c.integral), q.error);
  }
  auto wild = unresolved[0].f;
  long before = accurate::work_done();
  try {
    accurate::integrate(wild, 0, 1);
    ADD_FAILURE() << "no throw";
  } catch (const accurate::NoAnswer& e) {
    EXPECT_NE(std::string(e.what()).find("after 59985 values of the integrand"), std::string::npos) << e.what();
  }
  EXPECT_LE(accurate::work_done() - before, accurate::kQuadratureEvaluations);

  // A value that is not finite is no unresolved answer: NaN, for the caller to test.
  EXPECT_TRUE(std::isnan(accurate::integrate([](double x) { return 1 / x; }, -1, 1)));
}

TEST(Numerics, AMarchEndsOnItsTimeWithAShortLastStep) {
  const accurate::Rates decay = [](double, const accurate::State& y) { return accurate::State{-y[0]}; };
  const accurate::Rates clock = [](double, const accurate::State&) { return accurate::State{1}; };
  struct Case {
    const char* what;
    accurate::Step step;
    const accurate::Rates* f;
    double from, to, h;
    double expected;  // y at `to` from y = 1 at `from`
    double tolerance;
    long work;  // rates evaluated
  } cases[] = {
      // 353.415 s by steps of 0.5 s: 706 whole steps and one of 0.415 s, not 707 whole ones to 353.5 s.
      {"Heun's clock to 353.415 by 0.5", accurate::heun_step, &clock, 0, 353.415, 0.5, 354.415, 1e-12, 2 * 707},
      {"RK4 decay to 1.05 by 0.02", accurate::rk4_step, &decay, 0, 1.05, 0.02, std::exp(-1.05), 1e-9, 4 * 53},
      {"RK4 decay backwards from 2 to 0.3 by 0.03", accurate::rk4_step, &decay, 2, 0.3, 0.03, std::exp(1.7), 1e-7,
       4 * 57},
      {"a whole number of steps, within rounding", accurate::heun_step, &clock, 0, 0.3, 0.1, 1.3, 1e-15, 2 * 3},
      {"a march shorter than one step", accurate::rk4_step, &decay, 1, 1.01, 0.5, std::exp(-0.01), 1e-12, 4},
      {"no march at all", accurate::rk4_step, &decay, 5, 5, 0.5, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accurate::State y;
    long work = work_of([&] { y = accurate::march(c.step, *c.f, c.from, {1}, c.to, c.h); });
    ASSERT_EQ(y.size(), 1u);
    EXPECT_NEAR(y[0], c.expected, c.tolerance);
    EXPECT_EQ(work, c.work);
  }

  struct Refused {
    const char* what;
    double from, to, h;
    const char* message;
  } refused[] = {
      {"too many steps", 0, 1e12, 1e-3, "a march over 1e+12 by steps of 0.001 would take more than 1000000 steps"},
      {"no step", 0, 1, 0, "a march from t = 0 to 1 by steps of 0: its times must be finite and its step positive"},
      {"a time that is no number", 0, std::nan(""), 1,
       "a march from t = 0 to nan by steps of 1: its times must be finite and its step positive"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.what);
    long before = accurate::work_done();
    try {
      accurate::march(accurate::rk4_step, decay, c.from, {1}, c.to, c.h);
      ADD_FAILURE() << "no throw";
    } catch (const accurate::NoAnswer& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(accurate::work_done(), before);  // refused before its first step
  }
}

TEST(Numerics, AFinerToleranceNarrowsTheRootAndTheQuadrature) {
  auto f = [](double x) { return std::exp(x) - 3; };
  auto singular = [](double x) { return 1 / std::sqrt(x); };
  const double root = std::log(3.0);
  double coarse = accurate::find_root(f, 0, 2, 1e-6);
  accurate::Quadrature rough = accurate::quadrature(singular, 0, 1, 1e-6);
  {
    accurate::Finer finer(1e-4);
    EXPECT_NEAR(accurate::find_root(f, 0, 2, 1e-6), root, 1e-10);
    accurate::Quadrature fine = accurate::quadrature(singular, 0, 1, 1e-6);
    EXPECT_TRUE(fine.resolved);
    EXPECT_LE(fine.error, 1e-10);
    EXPECT_NEAR(fine.value, 2, 1e-10);
  }
  EXPECT_GT(std::fabs(coarse - root), 1e-9);
  EXPECT_GT(rough.error, 1e-10);
  EXPECT_EQ(accurate::fineness(), 1);
}

// A check that throws, and one whose numerics would not end but for a limit
// of work (its own here, run_check's on a real check).
std::vector<accurate::Row> throwing_check(const accurate::RunView& run) {
  return {row(run.results[0], "", run.decimal("H"), 0, "")};
}
std::vector<accurate::Row> endless_check(const accurate::RunView&) {
  accurate::WorkLimit limit(1000);
  // Ends only by the work limit.
  for (;;) accurate::find_root([](double x) { return x - 0.3; }, 0, 1);
}

TEST(Numerics, ACheckThatThrowsOrWouldNotEndGivesRowsWithoutAnswers) {
  accurate::RunView run;
  run.results = {{"Y", 1, 1, "1.5"}, {"Q", 1, 2, "2"}, {"Y", 1, 3, "3.5"}, {"Y", 2, 4, "4.5"}};
  struct Case {
    const char* what;
    accurate::Check check;
    const char* reason;
  } cases[] = {
      {"a check that throws", throwing_check, "the run has no data item H"},
      {"a check that would not end", endless_check,
       "the accurate answer would take more than the check's 1000 function values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<accurate::Row> rows = accurate::run_check(c.check, run, 0.01);
    // The last of each name in each set, in the order printed.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].quantity, "Q");
    EXPECT_EQ(rows[1].printed, "3.5");
    EXPECT_EQ(rows[2].group, 2);
    for (const accurate::Row& row : rows) {
      EXPECT_FALSE(row.accurate.has_value());
      EXPECT_EQ(row.reason, c.reason);
    }
  }
  // The limit ended with its scope.
  EXPECT_NO_THROW(accurate::find_root([](double x) { return x - 0.3; }, 0, 1));
}

}  // namespace

TEST(Numerics, AFigureIsShownAsPrintfShowsIt) {
  // shown() writes the common formats itself: every figure as printf
  // writes it, ties and exponents, the largest and the smallest, NaN and
  // infinity, and a figure longer than its buffer cut as printf cuts it.
  const char* formats[] = {"%g", "%.0e", "%.0E", "%.1E", "%.2e", "%.0f", "%.3f", "%.8f", "%.1g",
                           "%.2g", "%.2G", "%.6g", "%.9g", "%.0g", "%.12g", "%g%%", "%.3f m"};
  const double values[] = {0,      -0.0,    0.5,     1.5,        2.5,     0.125,        -0.0625, 9.9999995,
                           1e-5,   1.234e-5, 123456.5, 1234567.0, 1e21,   -3.25e-300,   5e-324,  1e300,
                           1.0 / 3, 2.0 / 3, NAN,     -INFINITY};
  for (const char* format : formats) {
    for (double x : values) {
      char expected[64];
      std::snprintf(expected, sizeof expected, format, x);
      EXPECT_EQ(accurate::shown(x, format), expected) << format << " of " << x;
    }
  }
}
