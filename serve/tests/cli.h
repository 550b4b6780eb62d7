// What the command line gives for a case, to set beside what the server
// answers: its report (with the check table), its messages and its exports.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "tests/support/run.h"

namespace serve_test {

struct Command {
  int status = 0;
  std::string out, err;                    // with --check
  std::string csv, json, picture;          // --csv, --json, --plot .svg ("none" where not written)
  std::time_t start = 0, end = 0;          // the seconds the run took place in
};

// Runs `NAME [--data in] --check --csv c.csv --json j.json [--plot p.svg]`
// in the calling test's own folder: `data` (none: the built-in data) on
// `in`.
Command command(const std::string& name, const std::optional<std::string>& data, bool picture);

// A report of the server with the fixed clock is the command line's at
// some second the command ran in.
bool same_report(const std::string& server, const Command& cli);

}  // namespace serve_test
