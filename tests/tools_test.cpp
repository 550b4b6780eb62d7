// The tests' own tools: the built-in data lines changed item by item.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/data.h"

namespace {

// Line and item positions count from 0, while first_items takes a count that runs on across the
// lines: 3 keeps the first line whole, 5 keeps both.
TEST(DataLines, ItemsAreReplacedAndCutWhereTheyStand) {
  const support::DataLines lines = {" \"SI\",600., 2.5", " \"A, B\",7"};
  struct Case {
    const char* what;
    // Each result is computed as the table is initialised, before the loop can name its case. A
    // new text replaces all between the commas, leading blank included: "0" for " 2.5" gives
    // "600.,0".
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
  // Three items and two, as the comma inside "A, B" separates nothing.
  EXPECT_EQ(support::item_count(lines), 5u);
  // The second line holds items 0 and 1, so position 2 is just past its end and must throw, not
  // append.
  EXPECT_THROW(support::with_item(lines, 1, 2, "0"), std::out_of_range);
}

}  // namespace
