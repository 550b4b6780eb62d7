// What app::run_once says of a run that its callers had not seen: a run
// that read more items than a recording keeps is not checked, and says so
// in a note of the check, not a warning.
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

// A method that reads every item there is, one record repeated to the data
// end, and prints nothing.
constexpr console::DataItem kValue[] = {{"X", "a value"}};
constexpr console::DataRecord kLayout[] = {{"value", kValue, console::DataRecord::UntilEnd}};
void read_all(console::Console& c) {
  console::Real x;
  // Bound: the data's items.
  while (!c.data_exhausted()) c.read(x);
}
// One row, ok: printed as accurate.
std::vector<accurate::Row> one_row(const accurate::RunView&) {
  accurate::Row row;
  row.quantity = "X";
  row.printed = "0";
  row.accurate = 0.0;
  row.allowed = 1;
  row.reason = "a fixture";
  return {row};
}
const console::Method kReader{.layout = kLayout, .run = read_all};
const app::Program kProgram{.name = "reader", .summary = "reads its data", .method = kReader, .check = one_row};

// `items` values of 1, a thousand to a line.
console::DataList ones(std::size_t items) {
  std::vector<console::DataLine> lines;
  std::string line;
  for (std::size_t i = 0; i < items; ++i) {
    line += line.empty() ? "1" : ",1";
    if ((i + 1) % 1000 == 0 || i + 1 == items) {
      lines.push_back({line, static_cast<int>(lines.size()) + 1});
      line.clear();
    }
  }
  return console::DataList(std::move(lines), "DATA");
}

TEST(RunOnce, ARunPastTheRecordingsItemsIsNotCheckedAndSaysSo) {
  struct Case {
    std::size_t items;
    bool overflowed;
  } cases[] = {{console::Console::kRecordedItems, false}, {console::Console::kRecordedItems + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    app::RunOutcome outcome = app::run_once(kProgram, ones(c.items), {});
    EXPECT_EQ(outcome.status, 0) << outcome.fault;
    EXPECT_EQ(outcome.record_overflowed, c.overflowed);
    EXPECT_EQ(outcome.recording.items.size(), console::Console::kRecordedItems);
    EXPECT_EQ(outcome.rows.size(), c.overflowed ? 0u : 1u);
    EXPECT_TRUE(outcome.warnings_after.empty());
    EXPECT_EQ(app::check_messages_text(kProgram, outcome),
              c.overflowed ? "reader: note: too many data items to check the results\n" : "");
  }
}

}  // namespace
