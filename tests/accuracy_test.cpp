// Every program checks its key results against the accurate answers, and
// docs/accuracy.md is what those checks find on the built-in data now.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/accuracy/checks.h"
#include "tests/support/run.h"

namespace {

TEST(Accuracy, EveryProgramChecksItsResults) {
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    EXPECT_NE(program->check, nullptr);
    EXPECT_FALSE(support::run(*program).rows.empty());
  }
}

TEST(Accuracy, ReportIsCurrent) {
  std::ifstream in(std::filesystem::path(SUITE_SOURCE_DIR) / "docs" / "accuracy.md", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), accuracy::checks_markdown(accuracy::all_checks()))
      << "docs/accuracy.md is out of date: run scripts/accuracy.sh";
}

}  // namespace
