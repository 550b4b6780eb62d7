// Each key printed result lies within the tolerance its method allows of the
// accurate answer; the tolerances are tight enough to reject values just
// outside; every program has rows; docs/accuracy.md is current.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace {

TEST(Accuracy, EveryPrintedResultIsWithinItsTolerance) {
  for (const accuracy::Row& row : accuracy::all_rows()) {
    SCOPED_TRACE(row.program + ": " + row.quantity + " (" + row.why + ")");
    EXPECT_TRUE(std::isfinite(row.accurate));
    EXPECT_GT(row.tolerance, 0);
    EXPECT_TRUE(accuracy::within(row, row.printed))
        << "printed " << row.printed << ", accurate " << row.accurate << ", difference "
        << row.printed - row.accurate << ", allowed " << row.tolerance;
  }
}

TEST(Accuracy, APrintedValueMovedJustOutsideItsToleranceIsRejected) {
  for (const accuracy::Row& row : accuracy::all_rows()) {
    SCOPED_TRACE(row.program + ": " + row.quantity);
    double away = row.printed >= row.accurate ? 1 : -1;
    double margin = row.tolerance - std::fabs(row.printed - row.accurate);
    double moved = row.printed + away * (margin + row.tolerance * 1e-3);
    EXPECT_FALSE(accuracy::within(row, moved)) << moved;
    EXPECT_TRUE(accuracy::within(row, row.printed + away * margin * 0.999));
  }
}

TEST(Accuracy, EveryProgramHasItsRows) {
  std::vector<accuracy::Row> rows = accuracy::all_rows();
  for (const console::Program* program : programs::all_programs) {
    bool found = false;
    for (const accuracy::Row& row : rows) found = found || row.program == program->name;
    EXPECT_TRUE(found) << program->name << " has no accuracy rows";
  }
}

TEST(Accuracy, ReportIsCurrent) {
  std::ifstream in(std::filesystem::path(SUITE_SOURCE_DIR) / "docs" / "accuracy.md", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), accuracy::markdown(accuracy::all_rows()))
      << "docs/accuracy.md is out of date: run scripts/accuracy.sh";
}

}  // namespace
