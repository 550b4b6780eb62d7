/*
 * Runs a suite program in the calling test's own folder and gathers its status, its two streams
 * and the exports it left on disk, with the times around the run bounding the seconds at which a
 * server's report is then matched to that output.
 */
#include "serve/tests/cli.h"

#include <filesystem>

namespace serve_test {

Command command(const std::string& name, const std::optional<std::string>& data, bool picture) {
  namespace fs = std::filesystem;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::path(SUITE_BINARY_DIR) / "exec" / (std::string(test->test_suite_name()) + "." + test->name());
  // An export left by an earlier run of the same test would otherwise be read back as this run's.
  // Removing a file that is not there is no error.
  for (const char* file : {"c.csv", "j.json", "p.svg"}) fs::remove(dir / file);
  Command c;
  c.start = std::time(nullptr);
  support::Outcome run = support::execute(name, std::string(data ? "--data in " : "") + "--check --csv c.csv --json j.json" +
                                                (picture ? " --plot p.svg" : ""),
                                      data.value_or(""));
  c.end = std::time(nullptr);
  c.status = run.status;
  c.out = run.out;
  c.err = run.err;
  // An export the run did not write: "none", as the server's that was not made.
  auto written = [&](const char* file) { return fs::exists(dir / file) ? support::read_file(dir / file) : std::string("none"); };
  c.csv = written("c.csv");
  c.json = written("j.json");
  if (picture) c.picture = written("p.svg");
  return c;
}

bool same_report(const std::string& server, const Command& cli) {
  // The seconds the command ran in, one by one.
  for (std::time_t t = cli.start; t <= cli.end; ++t)
    if (support::at_time(server, t) == cli.out) return true;
  return false;
}

}  // namespace serve_test
