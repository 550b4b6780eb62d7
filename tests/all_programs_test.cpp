// What every program of the suite must do, over the program list: print its
// golden report on its built-in data; stop out of data, keeping what it
// printed, when that data lose their last item; and run the same on its
// printed data read back, in-process and through its executable; and be
// named in the README's table of programs, in the list's order.
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

TEST(AllPrograms, PrintTheirGoldenReportOnTheirBuiltInData) {
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    support::Outcome run = support::run(*program);
    EXPECT_TRUE(support::matches_golden(run, program->name));
    EXPECT_EQ(run.err, "");
  }
}

// The last built-in item's place in the program's layout: "EP of pipe 4".
console::ItemPlace last_item_place(const app::Program& program) {
  console::LayoutCursor cursor(program.method.layout);
  console::ItemPlace place;
  for (std::string_view line : program.method.data)
    for (const console::SplitItem& item : console::split_data_line(line, "DATA")) {
      place = cursor.next().value();
      cursor.advance(item.text);
    }
  return place;
}

TEST(AllPrograms, RunOutOfDataKeepingTheReportSoFarWhenTheirDataLoseTheLastItem) {
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    support::DataLines data = support::data_of(*program);
    if (data.empty()) continue;  // nothing to cut: the program reads no data
    support::DataLines cut = support::first_items(data, support::item_count(data) - 1);
    support::Outcome run = support::run(*program, cut);
    EXPECT_EQ(run.status, 1);
    // The message names the item wanted, the line where the data ended and,
    // where the item is not its record's first, the record one item short.
    console::ItemPlace last = last_item_place(*program);
    std::string record = last.record->repeat == console::DataRecord::Once
                             ? "the data are"
                             : std::string(last.record->name) + " " + std::to_string(last.number) + " is";
    EXPECT_EQ(run.err, std::string(program->name) + ": Out of DATA (reading " + last.where() + ", line " +
                           std::to_string(cut.size()) + ")" +
                           (last.starts_record ? "" : "; " + record + " one item short") + "\n");
    std::string golden = support::golden_report(program->name);
    EXPECT_LT(run.out.size(), golden.size());
    EXPECT_EQ(run.out, golden.substr(0, run.out.size())) << "not the start of the golden report";
  }
}

TEST(AllPrograms, LayoutsMarkTheirCountsAndLoopBoundsAsWholeNumbers) {
  // A whole number there is as meant: the decimal-comma warning skips it.
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    for (const console::DataRecord& record : program->method.layout)
      for (const console::DataItem& item : record.items) {
        bool counts = false;
        for (const console::DataRecord& other : program->method.layout)
          counts = counts || (other.repeat == console::DataRecord::Counted && std::strcmp(other.count, item.name) == 0);
        EXPECT_TRUE(item.whole || !(counts || item.most > 0)) << item.name;
      }
  }
}

TEST(AllPrograms, RunTheSameOnTheirPrintedDataReadBack) {
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    std::string text = app::print_data_text(*program);
    // One data line per record, each right under the '#' line naming it.
    std::vector<std::string> lines = support::lines_of(text);
    EXPECT_EQ(lines.size() % 2, 0u);
    EXPECT_EQ(lines.empty(), program->method.data.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("# ", 0) == 0, i % 2 == 0) << lines[i];
    support::Outcome built_in = support::run(*program);
    support::Outcome from_file = support::run(*program, console::data_file(text, "standard input"));
    EXPECT_EQ(from_file.out, built_in.out);
    EXPECT_EQ(from_file.err, built_in.err);
    EXPECT_EQ(from_file.status, built_in.status);
    EXPECT_EQ(from_file.keys, built_in.keys);
  }
}

TEST(AllPrograms, ExecutablesPrintTheGoldenReportOnTheirBuiltInDataAndOnTheirPrintedDataPipedBack) {
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    support::Outcome printed = support::execute(program->name, "--print-data");
    ASSERT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, app::print_data_text(*program));
    EXPECT_EQ(printed.err, "");
    const std::string golden = support::golden_report(program->name);
    struct Case {
      const char* args;
      std::string input;
    } cases[] = {{"", ""}, {"--data -", printed.out}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("arguments \"") + c.args + "\"");
      // The executable reads the real clock: its report is the golden one
      // at some second between the start of the run and its end.
      std::time_t start = std::time(nullptr);
      support::Outcome run = support::execute(program->name, c.args, c.input);
      std::time_t end = std::time(nullptr);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      bool matched = false;
      for (std::time_t t = start; t <= end && !matched; ++t) matched = run.out == support::at_time(golden, t);
      if (!matched) {
        EXPECT_EQ(run.out, support::at_time(golden, end));
      }
    }
  }
}

// The README's "which program for which problem" table links each program's
// folder, [NAME](programs/NAME/), and every program stands there once, in
// the order of the program list (simpsonrule and simpsonsum share a row).
TEST(AllPrograms, StandInTheReadmesTableInTheListsOrder) {
  std::istringstream readme(support::read_file(std::filesystem::path(SUITE_SOURCE_DIR) / "README.md"));
  const std::regex link(R"(\[([a-z0-9]+)\]\(programs/([a-z0-9]+)/\))");
  std::vector<std::string> linked;
  bool in_table = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) in_table = line == "## Which program for which problem";
    if (!in_table || !line.starts_with("|")) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), link), end; it != end; ++it) {
      EXPECT_EQ((*it)[1], (*it)[2]) << "a link named " << (*it)[1] << " leads to programs/" << (*it)[2];
      linked.push_back((*it)[2]);
    }
  }
  std::vector<std::string> names;
  for (const app::Program* program : programs::all_programs) names.push_back(program->name);
  EXPECT_EQ(linked, names) << "README.md's table of programs, beside the program list (scripts/approve.sh NAME "
                              "adds a new program's row)";
}

// What a user reads of the suite as a whole never types how many programs
// it has (the list says it), so that a new program leaves none of it wrong.
TEST(AllPrograms, AreNotCountedInTheTextsThatDescribeTheSuite) {
  const std::regex count(R"(\b(nineteen|twenty|19 (small|worked|console|programs)))", std::regex::icase);
  for (const char* text : {"README.md", "serve/page/index.html", "serve/README.md", "cmake/package.cmake"}) {
    SCOPED_TRACE(text);
    std::string body = support::read_file(std::filesystem::path(SUITE_SOURCE_DIR) / text);
    std::smatch found;
    EXPECT_FALSE(std::regex_search(body, found, count)) << "a typed count of the programs: \"" << found.str() << "\"";
  }
}

}  // namespace
