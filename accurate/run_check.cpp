// A program's check made safe for any data: bounded in its work, and a
// check that throws turned into rows without an accurate answer; each
// row's status set once.
#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "accurate/accurate.h"

namespace accurate {

namespace {

// The data sets of a run, counted as the results change group (a group met
// again later counts again: the count only scales the limit of work).
long sets_of(const RunView& run) {
  long sets = 1;
  // Every result once.
  for (std::size_t i = 1; i < run.results.size(); ++i)
    if (run.results[i].group != run.results[i - 1].group) ++sets;
  return sets;
}

// One row without an accurate answer for the last printed result of each
// name in each data set, in the order they were printed.
std::vector<Row> without_answers(const RunView& run, const std::string& why) {
  std::set<std::pair<std::string_view, int>> seen;
  std::vector<Row> rows;
  // Every result once, from the last.
  for (auto r = run.results.rbegin(); r != run.results.rend(); ++r)
    if (seen.insert({r->name, r->group}).second) rows.push_back(row(*r, r->name, std::nullopt, 0, why));
  std::reverse(rows.begin(), rows.end());
  return rows;
}

}  // namespace

std::vector<Row> run_check(Check check, const RunView& run, double tolerance) {
  std::vector<Row> rows;
  try {
    WorkLimit limit(kCheckWork * std::min(sets_of(run), 1'000'000'000L));
    rows = check(run);
  } catch (const std::exception& e) {
    rows = without_answers(run, e.what());
  } catch (...) {
    rows = without_answers(run, "the check stopped without saying why");
  }
  for (Row& row : rows) row.status = status(row, tolerance);
  return rows;
}

}  // namespace accurate
