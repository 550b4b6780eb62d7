// The checks of the programs' key results against the accurate answers:
// on the built-in data every row is ok and no run warns; a printed value
// moved just outside its bound is caught and one moved just inside is not,
// through the same check a user's --check runs.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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

TEST(Checks, ShortFreeFormatResultsAreBoundAtTheirSeventhDigit) {
  // "8", "45" and "692" are seven-digit figures with their trailing zeros
  // dropped: each is allowed its single roundings and half a unit of its
  // seventh digit, not half a unit of its last digit shown (0.5).
  struct Case {
    const console::Program* program;
    std::vector<std::string> data;
    std::size_t rows;
    double most;  // every row's bound is below this
  } cases[] = {
      {&programs::newtonroot, {"-64.,0.,1.,0.,1.,3."}, 2, 1e-5},  // X = 8, FX = 0
      {&programs::homologous,
       {"60.,57.5,55.,52.5,50.,47.5,45.,42.5,40.,37.5,35.,32.5,30.,27.5,25.",
        "200.,228.,256.,280.,303.,330.,345.,362.,382.,396.,411.,425.,438.,449.,459.",
        "69.,75.,80.,83.7,86.,87.3,88.,87.4,86.3,84.4,82.,79.,75.,71.,66.5", "45.,345.,3600.,72.,225"},
       4, 1e-3},  // D = 72, N = 225, D = 72, QQ = 345
      {&programs::parabolicarea, {"6320.,10.,348.,692.,1217.,2133.", "6330."}, 2, 1e-3},  // AREA = 692
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program->name);
    support::Run run = support::run(*c.program, c.data);
    ASSERT_EQ(run.rows.size(), c.rows);
    for (const accurate::Row& row : run.rows) {
      SCOPED_TRACE(row.quantity + " printed " + row.printed);
      EXPECT_EQ(row.printed.find('.'), std::string::npos);
      EXPECT_GT(row.allowed, 0);
      EXPECT_LT(row.allowed, c.most);
      EXPECT_TRUE(row.ok()) << row.reason;
    }
  }
}

}  // namespace
