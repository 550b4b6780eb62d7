// What app::run_once says of a run that its callers had not seen: a run
// that read more items than a recording keeps is not checked, and says so
// in a note of the check, not a warning; a program whose data sets are
// each a problem of its own, checked a set at a time, is checked as the
// whole run is, and exports the same with all it recorded put aside; what
// is put aside reads back whole.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <optional>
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

// wsprofile's sets, each checked as it ends: the rows and warnings of the
// check of the whole run, no set kept once checked; a run that a fault
// stops has no warnings, as the check of the whole run has none.
TEST(RunOnce, ASetAtATimeIsCheckedAsTheWholeRunIs) {
  const std::vector<std::string> sets = {"\"SI\",200.,2.5,.8,.012,.025,25.,.0", "\"SI\",600.,2.5,.8,.012,.0002,25.,.907",
                                         "\"FT\",600.,8.,.8,.012,.0002,800.,3.", "\"SI\",600.,2.5,.8,.012,.0002,25.,2."};
  std::vector<std::string> short_last = sets;
  short_last.push_back("\"SI\",600.,2.5");
  struct Case {
    const std::vector<std::string>& lines;
    double tolerance;
    int status;
  } cases[] = {{sets, app::kTolerance, 0}, {sets, 1e-6, 0}, {short_last, 1e-6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    auto data = [&] {
      std::vector<console::DataLine> lines;
      for (const std::string& line : c.lines) lines.push_back({line, static_cast<int>(lines.size()) + 1});
      return console::DataList(std::move(lines), "DATA");
    };
    const app::RunOutcome whole =
        app::run_once(programs::wsprofile, data(), {.record_rows = true, .tolerance = c.tolerance});
    std::vector<accurate::Row> rows;
    // Everything the exports read put aside as the run goes, and read back.
    app::RunSetup setup{.record_rows = true, .rows_aside = true, .tolerance = c.tolerance};
    setup.set_checked = [&](const std::vector<accurate::Row>& set) { rows.insert(rows.end(), set.begin(), set.end()); };
    const app::RunOutcome apart = app::run_once(programs::wsprofile, data(), setup);
    ASSERT_EQ(whole.status, c.status) << whole.fault;
    ASSERT_EQ(apart.status, c.status);
    EXPECT_EQ(apart.fault, whole.fault);
    EXPECT_TRUE(apart.rows.empty());
    EXPECT_EQ(apart.warnings_after, whole.warnings_after);
    EXPECT_TRUE(apart.recording.rows.empty());
    EXPECT_EQ(app::json_text(programs::wsprofile, apart.recording), app::json_text(programs::wsprofile, whole.recording));
    EXPECT_EQ(app::csv_text(programs::wsprofile, apart.recording), app::csv_text(programs::wsprofile, whole.recording));
    if (c.status != 0) continue;
    EXPECT_EQ(app::check_table(rows), app::check_table(whole.rows));
    EXPECT_EQ(whole.rows.empty(), false);
    EXPECT_EQ(whole.warnings_after.empty(), c.tolerance == app::kTolerance);
    EXPECT_TRUE(apart.recording.items.empty());
    EXPECT_TRUE(apart.recording.results.empty());
  }
}

// wsprofile's picture draws its first six sets: a run that keeps their
// rows, items and results alone for it draws the picture of the whole run,
// to the byte, in the data's units and in others, on runs of fewer sets
// and more, and on runs a fault stops before, among and after the drawn
// sets; it keeps at most those sets' rows and the run's last.
TEST(RunOnce, APictureOfSomeSetsKeptApartIsThePictureOfTheWholeRun) {
  const std::vector<std::string> kinds = {"\"SI\",200.,2.5,.8,.012,.025,25.,.0", "\"SI\",600.,2.5,.8,.012,.0002,25.,.907",
                                          "\"FT\",600.,8.,.8,.012,.0002,800.,3.", "\"SI\",600.,2.5,.8,.012,.0002,25.,2."};
  const std::string stop = "\"SI\",200.,2.5,.8,.012,0,25.,.0";  // a bed slope of 0: the run stops at this set
  auto sets = [&](int n, int stop_at = 0) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back(i == stop_at ? stop : kinds[static_cast<std::size_t>(i) % kinds.size()]);
    return lines;
  };
  std::vector<std::string> cut_short = sets(9);
  cut_short.push_back("\"SI\",600.,2.5");
  const std::vector<std::vector<std::string>> cases = {sets(1), sets(3),     sets(6),     sets(7),   sets(40),
                                                       sets(5, 2), sets(9, 7), sets(40, 31), cut_short};
  for (const std::vector<std::string>& lines : cases) {
    SCOPED_TRACE(std::to_string(lines.size()) + " sets, the last " + lines.back());
    auto data = [&] {
      std::vector<console::DataLine> numbered;
      for (const std::string& line : lines) numbered.push_back({line, static_cast<int>(numbered.size()) + 1});
      return console::DataList(std::move(numbered), "DATA");
    };
    const app::RunOutcome whole = app::run_once(programs::wsprofile, data(), {.record_rows = true});
    app::RunSetup setup{.record_rows = true, .picture_apart = true};
    setup.set_checked = [](const std::vector<accurate::Row>&) {};
    const app::RunOutcome apart = app::run_once(programs::wsprofile, data(), setup);
    ASSERT_EQ(apart.status, whole.status);
    ASSERT_TRUE(apart.recording.pictured.has_value());
    EXPECT_TRUE(apart.recording.rows.empty());
    for (std::optional<console::UnitSystem> units : {std::optional<console::UnitSystem>(), std::optional(console::UnitSystem::Feet)}) {
      std::string why_whole, why_apart;
      const std::optional<std::string> expected =
          app::picture_script(programs::wsprofile, whole.recording, whole.view, why_whole, units);
      ASSERT_TRUE(expected.has_value()) << why_whole;
      EXPECT_EQ(app::picture_script(programs::wsprofile, apart.recording, apart.view, why_apart, units), expected)
          << why_apart;
    }
    // The rows of the six sets drawn, and the run's last row where it is another's.
    std::size_t drawn = 0;
    for (const console::RecordedRow& row : whole.recording.rows) drawn += row.set <= 6 ? 1 : 0;
    EXPECT_LE(apart.recording.pictured->rows.size(), drawn + 1);
    // The items of those sets, and of the set the run ended in.
    int last = 0;
    for (const accurate::Item& item : whole.view.items) last = std::max(last, item.number);
    for (const accurate::Item& item : apart.view.items) EXPECT_TRUE(item.number <= 6 || item.number == last) << item.number;
  }
}

// What a run puts aside reads back whole and in order, twice over, and after
// more is put: in its temporary file, or where that file stops taking
// writes partway (a file size limit, as a full disk), in memory from there.
TEST(RecordAside, ReadsBackWholeFromItsFileOrWhereThatFillsUpFromMemory) {
  static constexpr console::Column kColumns[] = {{"I"}, {"X"}};
  static constexpr console::Series kRows = {"rows", "every row", kColumns};
  constexpr int kRowCount = 100'000;  // 2.4 MB
  for (rlim_t limit : {RLIM_INFINITY, rlim_t{300'000}}) {
    SCOPED_TRACE(limit);
    record::Aside aside;
    auto row = [](int i) { return console::RecordedRow{&kRows, i % 7, {float(i), float(i) / 3}}; };
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = std::min(limit, old.rlim_max);
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < kRowCount; ++i) aside.add(row(i));
    record::Item item;
    item.name = "Q";
    item.written = "20!";
    aside.add(item);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    for (int pass = 0; pass < 2; ++pass) {
      int seen = 0;
      std::string error;
      bool same = true;
      EXPECT_TRUE(aside.each_row([&](const console::RecordedRow& r) {
        const console::RecordedRow want = row(seen++);
        same = same && r.series == want.series && r.set == want.set && r.values == want.values;
      }, error)) << error;
      EXPECT_EQ(seen, kRowCount + pass);
      EXPECT_TRUE(same);
      std::vector<std::string> written;
      EXPECT_TRUE(aside.each_item([&](const record::Item& i) { written.push_back(i.written); }, error)) << error;
      EXPECT_EQ(written, std::vector<std::string>{"20!"});
      aside.add(row(kRowCount));  // after reading, read next time
    }
    EXPECT_EQ(aside.last_set(), 6);
  }
}

}  // namespace
