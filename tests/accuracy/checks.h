// The programs' checks on their built-in data: each program's key results
// beside the accurate answers of the accurate library, as --check shows
// them, and docs/accuracy.md made from them.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace accuracy {

struct ProgramRows {
  const app::Program* program;
  std::vector<accurate::Row> rows;
};

// Every program that has a check, with its rows on its built-in data, in
// the suite's order.
std::vector<ProgramRows> all_checks();

// docs/accuracy.md: one short table a program, the reasons below it.
std::string checks_markdown(const std::vector<ProgramRows>& checks);

}  // namespace accuracy
