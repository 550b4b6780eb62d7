// The tests' own tools: the root finder of the models and its
// precondition, and the built-in data lines changed item by item.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "accurate/accurate.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

TEST(FindRoot, BisectsABracketWithASignChangeAndRefusesOneWithout) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double (*f)(double);
    double lo, hi;
    double root;  // NaN: refused
  } cases[] = {
      {"rising", [](double x) { return x * x - 2; }, 0, 2, std::sqrt(2.0)},
      {"falling", [](double x) { return 2 - x * x; }, 0, 2, std::sqrt(2.0)},
      {"a root at the lower end", [](double x) { return x - 1; }, 1, 3, 1},
      {"a root at the upper end", [](double x) { return x - 3; }, 1, 3, 3},
      {"no sign change", [](double x) { return x * x + 1; }, -1, 1, nan},
      {"two roots, no sign change", [](double x) { return x * x - 0.25; }, -1, 1, nan},
      {"NaN at an end", [](double x) { return std::sqrt(x); }, -1, 1, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::isnan(c.root)) {
      EXPECT_THROW(accurate::find_root(c.f, c.lo, c.hi), std::invalid_argument);
    } else {
      EXPECT_NEAR(accurate::find_root(c.f, c.lo, c.hi), c.root, 1e-12 * (c.hi - c.lo));
    }
  }
}

TEST(DataLines, ItemsAreReplacedAndCutWhereTheyStand) {
  const support::DataLines lines = {" \"SI\",600., 2.5", " \"A, B\",7"};
  struct Case {
    const char* what;
    support::DataLines got, expected;
  } cases[] = {
      {"a number replaced", support::with_item(lines, 0, 1, " 9."), {" \"SI\", 9., 2.5", " \"A, B\",7"}},
      {"the last item replaced", support::with_item(lines, 0, 2, "0"), {" \"SI\",600.,0", " \"A, B\",7"}},
      {"a comma in quotes is text", support::with_item(lines, 1, 1, "8"), {" \"SI\",600., 2.5", " \"A, B\",8"}},
      {"a line replaced", support::with_line(lines, 1, "1"), {" \"SI\",600., 2.5", "1"}},
      {"cut inside a line", support::first_items(lines, 2), {" \"SI\",600."}},
      {"cut at a line's end", support::first_items(lines, 3), {" \"SI\",600., 2.5"}},
      {"cut after the last item", support::first_items(lines, 5), lines},
      {"no items", support::first_items(lines, 0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.expected);
  }
  EXPECT_EQ(support::item_count(lines), 5u);
  EXPECT_THROW(support::with_item(lines, 1, 2, "0"), std::out_of_range);
}

}  // namespace
