// The look-ups of a recorded run by name: through its index, each finds
// the first item or result of its key, as a scan of the lists would, finds
// nothing for a key the run lacks, and follows the lists as they grow or
// are copied; and every name a program's check, data warnings and picture
// look up is one its layout or its results declare.
#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run.h"

namespace {

// The first item of the key, by a scan.
const accurate::Item* scanned(const accurate::RunView& run, const accurate::Item& key) {
  for (const accurate::Item& item : run.items)
    if (std::string_view(item.name) == key.name && item.number == key.number && item.index == key.index) return &item;
  return nullptr;
}

const accurate::Result* scanned(const accurate::RunView& run, const accurate::Result& key) {
  for (const accurate::Result& result : run.results)
    if (std::string_view(result.name) == key.name && result.group == key.group) return &result;
  return nullptr;
}

TEST(RecordedRun, EveryLookUpFindsTheFirstOfItsKeyAndNothingElse) {
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    const accurate::RunView run = support::run(*program).view;
    ASSERT_FALSE(run.items.empty() && run.results.empty());
    for (const accurate::Item& item : run.items) {
      SCOPED_TRACE(std::string(item.name) + " " + std::to_string(item.number) + " " + std::to_string(item.index));
      EXPECT_EQ(run.item(item.name, item.number, item.index), scanned(run, item));
      // A record or table entry one past it, and a name no layout has.
      accurate::Item next = item;
      ++next.number;
      EXPECT_EQ(run.item(next.name, next.number, next.index), scanned(run, next));
      next = item;
      ++next.index;
      EXPECT_EQ(run.item(next.name, next.number, next.index), scanned(run, next));
      EXPECT_EQ(run.item(std::string(item.name) + "X", item.number, item.index), nullptr);
    }
    std::vector<int> groups;
    for (const accurate::Result& result : run.results) {
      SCOPED_TRACE(std::string(result.name) + " " + std::to_string(result.group));
      EXPECT_EQ(run.result(result.name, result.group), scanned(run, result));
      accurate::Result next = result;
      ++next.group;
      EXPECT_EQ(run.result(next.name, next.group), scanned(run, next));
      EXPECT_EQ(run.result(std::string(result.name) + "X", result.group), nullptr);
      if (std::find(groups.begin(), groups.end(), result.group) == groups.end()) groups.push_back(result.group);
    }
    EXPECT_EQ(run.groups(), groups);
  }
}

TEST(RecordedRun, LookUpsFollowTheListsAsTheyGrowAndAreCopied) {
  // Short lists are searched, longer ones indexed: both, behind 20 entries
  // of another name.
  for (std::size_t filler : {0, 20}) {
  SCOPED_TRACE(filler);
  accurate::RunView run;
  EXPECT_EQ(run.result("X"), nullptr);
  EXPECT_TRUE(run.groups().empty());
  for (std::size_t i = 0; i < filler; ++i) {
    accurate::Result result;
    result.name = "F";
    result.group = 9;
    run.results.push_back(result);
    accurate::Item item;
    item.name = "F";
    run.items.push_back(item);
  }
  // Results of two sets, in the order a run prints them; the second X of
  // set 1 stands after the first.
  for (auto [name, group] : std::vector<std::pair<const char*, int>>{{"X", 1}, {"Y", 1}, {"X", 1}, {"X", 2}}) {
    accurate::Result result;
    result.name = name;
    result.group = group;
    result.printed = std::to_string(run.results.size() - filler);
    run.results.push_back(result);
    ASSERT_NE(run.result(name, group), nullptr) << name;  // found at once, after every growth
  }
  EXPECT_EQ(run.result("X", 1)->printed, "0");
  EXPECT_EQ(run.result("X", 2)->printed, "3");
  EXPECT_EQ(run.result("Y", 2), nullptr);
  EXPECT_EQ(run.groups(), filler > 0 ? (std::vector<int>{9, 1, 2}) : (std::vector<int>{1, 2}));

  // A copy finds its own results, the original's stay as they were.
  accurate::RunView copy = run;
  copy.results[filler].printed = "changed";
  EXPECT_EQ(copy.result("X", 1), &copy.results[filler]);
  EXPECT_EQ(copy.result("X", 1)->printed, "changed");
  EXPECT_EQ(run.result("X", 1)->printed, "0");

  // Items of two records of one name; a table entry; a text item.
  accurate::Item q;
  q.name = "Q";
  q.number = 1;
  run.items.push_back(q);
  q.number = 2;
  q.decimal = 25;
  run.items.push_back(q);
  EXPECT_EQ(run.decimal("Q", 2), 25);
  EXPECT_THROW(run.decimal("Q", 3), std::out_of_range);
  accurate::Item a;
  a.name = "A";
  a.index = 4;
  a.decimal = 2133;
  run.items.push_back(a);
  EXPECT_EQ(run.decimal("A", 0, 4), 2133);
  EXPECT_EQ(run.item("A"), nullptr);
  }
}

// A name retyped in a check or a picture that its program does not declare
// (an item renamed in the layout alone) is named here, not found at a
// user's run. The names are those looked up on the built-in data's run,
// with its data warnings, check and picture.
TEST(RecordedRun, EveryNameLookedUpIsOneTheProgramDeclares) {
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    std::set<std::string> items, results;
    for (const console::DataRecord& record : program->method.layout)
      for (const console::DataItem& item : record.items) items.emplace(item.name);
    for (const console::ResultItem& result : program->method.results) results.emplace(result.name);

    accurate::NameLog log;
    std::ostringstream report, said;
    app::RunOutcome outcome = app::run_once(*program, console::DataList(program->method.data),
                                            {.report = &report, .record_rows = true, .said = &said});
    ASSERT_EQ(outcome.status, 0) << outcome.fault;
    if (program->plot != nullptr) {
      const app::PlottedRun shown{outcome.view, outcome.recording.rows, true, "", &outcome.recording.units};
      EXPECT_FALSE(program->plot(shown).empty());
    }
    EXPECT_FALSE(log.items.empty() && log.results.empty());
    for (const std::string& name : log.items) EXPECT_TRUE(items.contains(name)) << "data item " << name;
    for (const std::string& name : log.results) EXPECT_TRUE(results.contains(name)) << "key result " << name;
  }
}

}  // namespace
