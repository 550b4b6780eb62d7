// The checks of the programs' key results against the accurate answers:
// on the built-in data every row is ok and no run warns; a printed value
// moved just outside its bound is caught and one moved just inside is not,
// through the same check a user's --check runs.
#include <cmath>
#include <cstdio>

#include "tests/accuracy/checks.h"
#include "tests/support/run.h"

namespace {

TEST(Checks, EveryBuiltInResultIsWithinItsBoundAndNoRunWarns) {
  for (const accuracy::ProgramRows& check : accuracy::all_checks()) {
    SCOPED_TRACE(check.program->name);
    EXPECT_FALSE(check.rows.empty());
    for (const accurate::Row& row : check.rows) {
      SCOPED_TRACE(row.quantity);
      EXPECT_TRUE(row.ok()) << "printed " << row.printed << ", accurate " << row.accurate.value_or(NAN) << ", allowed "
                            << row.allowed << ": " << row.reason;
      EXPECT_GT(row.allowed, 0);
      EXPECT_FALSE(console::check_warning(row).has_value()) << *console::check_warning(row);
    }
    EXPECT_EQ(support::run(*check.program).err, "");
  }
}

// The record of a run with the printed text of the results printed as
// `printed` in `group` replaced by `text`.
accurate::Run with_printed(accurate::Run record, int group, const std::string& printed, const std::string& text) {
  for (accurate::Result& result : record.results)
    if (result.group == group && result.printed == printed) result.printed = text;
  return record;
}

TEST(Checks, APrintedValueMovedJustOutsideItsBoundIsCaught) {
  for (const console::Program* program : programs::all_programs) {
    if (program->check == nullptr) continue;
    SCOPED_TRACE(program->name);
    support::Run run = support::run(*program);
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const accurate::Row& row = run.rows[i];
      SCOPED_TRACE(row.quantity);
      ASSERT_TRUE(row.accurate.has_value());
      double side = row.printed_value >= *row.accurate ? 1 : -1;
      // In ten significant digits, whose half unit adds next to nothing to the bound.
      char outside[64], inside[64];
      std::snprintf(outside, sizeof outside, "%.10g", *row.accurate + side * row.allowed * 1.001);
      double half = accurate::Result{"", 0, 0, row.printed}.half_unit();
      std::snprintf(inside, sizeof inside, "%.10g", *row.accurate + side * 0.9 * (row.allowed - half));
      std::vector<accurate::Row> moved_out = program->check(with_printed(run.record, row.group, row.printed, outside));
      std::vector<accurate::Row> moved_in = program->check(with_printed(run.record, row.group, row.printed, inside));
      ASSERT_EQ(moved_out.size(), run.rows.size());
      ASSERT_EQ(moved_in.size(), run.rows.size());
      EXPECT_EQ(moved_out[i].printed, outside);
      EXPECT_FALSE(moved_out[i].ok()) << outside;
      EXPECT_TRUE(moved_in[i].ok()) << inside;
    }
  }
}

}  // namespace
