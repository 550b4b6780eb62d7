// Studies of one item (--vary): every study row is the single run it
// stands for; critbisect's depth flattens at its bracket's top where the
// accurate depth goes on; bad ranges and names are one line and exit 2; a
// run that faults shows its fault in its row and the study goes on.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

// The study's runs, in process, on `data` (a program's built-in lines by default).
std::vector<console::StudyRun> study(const console::Program& program, const std::string& vary,
                                     const support::DataLines& data) {
  std::string error;
  std::optional<console::Study> s = console::parse_study(vary, error);
  EXPECT_TRUE(s.has_value()) << error;
  std::vector<console::DataLine> lines;
  for (const std::string& line : data) lines.push_back({line, static_cast<int>(lines.size()) + 1});
  std::optional<std::vector<console::StudyRun>> runs =
      console::run_study(program, console::DataList(std::move(lines), "DATA"), *s, error);
  EXPECT_TRUE(runs.has_value()) << error;
  return runs.value_or(std::vector<console::StudyRun>{});
}

// The key results as printed, one text.
std::string printed(const std::vector<accurate::Result>& results) {
  std::string text;
  for (const accurate::Result& r : results) text += std::string(r.name) + "=" + r.printed + " ";
  return text;
}

TEST(Study, EveryProgramsRowsAreTheSingleRunsTheyStandFor) {
  // One item of each program, at its built-in value and 10 % either side;
  // an item of a repeated record for the programs that have them.
  struct Case {
    const console::Program& program;
    const char* item;
    std::size_t line, at;  // where it stands in the built-in data
  } cases[] = {
      {programs::critbisect, "Q", 0, 0},       {programs::wsprofile, "Q[3]", 2, 6},
      {programs::trapjump, "Q", 0, 1},         {programs::pumpjunction, "D[2]", 2, 10},
      {programs::parallelpipes, "QQ", 0, 1},   {programs::junctionreservoirs, "Z[2]", 1, 7},
      {programs::minorlosses, "HF", 0, 4},     {programs::homologous, "HH", 3, 0},
      {programs::reservoirdrain, "Y", 0, 6},   {programs::slotoutflow, "VO", 0, 0},
      {programs::reservoirempty, "L", 0, 4},   {programs::sleeveloss, "RPM", 0, 6},
      {programs::gatemoment, "W", 0, 4},       {programs::dropletforce, "SIGMA", 0, 4},
      {programs::regulafalsi, "Q2", 0, 2},     {programs::newtonroot, "X0", 0, 5},
      {programs::parabolicarea, "Z", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + " " + c.item);
    support::DataLines data = support::data_of(c.program);
    accurate::Run record = support::run(c.program).record;
    double value = 0;
    for (const accurate::Item& item : record.items) {
      std::string name = item.name;
      if (item.number > 0) name.append("[").append(std::to_string(item.number)).append("]");
      if (c.item == name) value = item.decimal;
    }
    ASSERT_NE(value, 0);
    char values[128];
    std::snprintf(values, sizeof values, "%s=%.9g,%.9g,%.9g", c.item, 0.9 * value, value, 1.1 * value);
    std::vector<console::StudyRun> runs = study(c.program, values, data);
    ASSERT_EQ(runs.size(), 3u);
    for (const console::StudyRun& run : runs) {
      SCOPED_TRACE(run.value);
      support::Run single = support::run(c.program, support::with_item(data, c.line, c.at, run.value));
      EXPECT_EQ(run.fault.empty(), single.status == 0) << single.err;
      EXPECT_EQ(printed(run.results), printed(single.record.results));
      ASSERT_EQ(run.rows.size(), single.rows.size());
      for (std::size_t i = 0; i < run.rows.size(); ++i) {
        EXPECT_EQ(run.rows[i].printed, single.rows[i].printed);
        EXPECT_EQ(run.rows[i].ok(), single.rows[i].ok());
      }
    }
  }
}

TEST(Study, TheCriticalDepthFlattensAtTheBracketsTopWhereTheAccurateOneGoesOn) {
  std::vector<console::StudyRun> runs = study(programs::critbisect, "Q=10:10000:10", {"8.,2.,0,9.8"});
  ASSERT_EQ(runs.size(), 1000u);
  for (const console::StudyRun& run : runs) {
    SCOPED_TRACE(run.value);
    ASSERT_EQ(run.rows.size(), 1u);
    const accurate::Row& row = run.rows[0];
    double q = std::stod(run.value);
    EXPECT_NEAR(*row.accurate, std::cbrt(q * q / (9.8 * 4)), 1e-9 * *row.accurate);  // a rectangle's closed form
    EXPECT_LT(row.printed_value, 100);
    // Past a depth of 100 - 100/2^14 the bisection cannot follow.
    EXPECT_EQ(row.ok(), *row.accurate < 100 - 100.0 / 16384) << row.printed;
  }
  EXPECT_TRUE(runs[624].rows[0].ok());    // Q = 6250
  EXPECT_FALSE(runs[626].rows[0].ok());   // Q = 6270
  // Q = 60 as a single run prints it: "YCR=" and the free-format number.
  EXPECT_EQ(" " + runs[5].rows[0].printed + " ",
            support::lines_of(support::run(programs::critbisect, {"60,2.,0,9.8"}).out)[3].substr(4));
}

TEST(Study, BadRangesAndNamesAreOneLineBeforeAnyRun) {
  struct Case {
    const char* args;
    const char* err;
  } cases[] = {
      {"--vary Q=1:2:0", "critbisect: --vary Q: the step is zero\n"},
      {"--vary Q=2:1:1", "critbisect: --vary Q: the step 1 leads away from 1\n"},
      {"--vary Q=1:2:1e-6", "critbisect: --vary Q: 1000001 values, more than 100000\n"},
      {"--vary Q=1,x", "critbisect: --vary Q: \"x\" is not a number\n"},
      {"--vary Q", "critbisect: --vary takes ITEM=FROM:TO:STEP or ITEM=V1,V2,...\n"},
      {"--vary D=1:2:1", "critbisect: no data item D in the data; the items are Q, B, M, G\n"},
      {"--vary", "critbisect: --vary needs ITEM=FROM:TO:STEP or ITEM=V1,V2,...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    support::Run run = support::execute("critbisect", c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  support::Run pipes = support::execute("pumpjunction", "--vary D[9]=1:2:1");
  EXPECT_EQ(pipes.status, 2);
  EXPECT_NE(pipes.err.find("no data item D[9] in the data; the items are N, G, KVIS, II, DQQ, A0, A1, A2, A3, Z[0], L[0], D[0]"),
            std::string::npos)
      << pipes.err;
}

TEST(Study, ARunThatFaultsShowsItsFaultAndTheStudyGoesOn) {
  // A bottom width of -50 with side slope 1 leaves no flow area at the first tested depth, 50.
  std::vector<console::StudyRun> runs = study(programs::critbisect, "B=-51,-50,-49", {"8,2,1,9.8"});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].fault, "");
  EXPECT_EQ(runs[1].fault, "Division by zero");
  EXPECT_EQ(runs[2].fault, "");

  support::Run table = support::execute("critbisect", "--data - --vary B=-51,-50,-49", "8,2,1,9.8\n");
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.out.find("         -50 Division by zero\n"), std::string::npos) << table.out;
  EXPECT_EQ(table.err, "critbisect: study of B: 3 runs, 2 with a result outside its bound, 1 stopped by a fault\n");
}

TEST(Study, StatusesAreTheChecksInTheTableTheExportsAndThePicture) {
  // On a small channel the bisection is 36 % off at Q = 0.001 (COARSE),
  // right at Q = 8 (ok), and a depth above its bracket at Q = 1E6 is
  // OUTSIDE; at a tolerance of 50 % the first is ok.
  const std::string data = ".001,3.,1.2,9.8\n";
  struct Case {
    const char* args;
    std::vector<std::string> statuses;  // at Q = 0.001, 8, 1E6
    const char* count;                 // the closing line on standard error
  } cases[] = {
      {"", {"COARSE", "ok", "OUTSIDE"},
       "critbisect: study of Q: 3 runs, 1 with a result outside its bound, 1 with one coarse (more than 1 % off), "
       "0 stopped by a fault\n"},
      {"--tolerance 50 ", {"ok", "ok", "OUTSIDE"},
       "critbisect: study of Q: 3 runs, 1 with a result outside its bound, 0 stopped by a fault\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string args = std::string("--data - --vary Q=0.001,8,1E6 ") + c.args;
    support::Run table = support::execute("critbisect", args, data);
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.err, c.count);
    std::vector<std::string> lines = support::lines_of(table.out);
    ASSERT_EQ(lines.size(), 6u) << table.out;
    for (std::size_t i = 0; i < 3; ++i) {
      std::istringstream row(lines[3 + i]);
      std::vector<std::string> cells;
      for (std::string cell; row >> cell;) cells.push_back(cell);
      EXPECT_EQ(cells.back(), c.statuses[i]) << lines[3 + i];
    }
    support::Run csv = support::execute("critbisect", args + " --csv -", data);
    std::vector<std::string> csv_lines = support::lines_of(csv.out);
    ASSERT_EQ(csv_lines.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
      std::string line = csv_lines[1 + i];
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_EQ(line.substr(line.rfind(',') + 1), c.statuses[i]) << line;
    }
    support::Run json = support::execute("critbisect", args + " --json -", data);
    std::vector<std::string> statuses;
    for (std::size_t at = 0; (at = json.out.find("\"status\": \"", at)) != std::string::npos; at += 11)
      statuses.push_back(json.out.substr(at + 11, json.out.find('"', at + 11) - at - 11));
    EXPECT_EQ(statuses, c.statuses);
  }
  // The picture marks the coarse run apart from the one outside its bound:
  // columns 4 and 5 of its data, NaN elsewhere.
  std::string error;
  std::optional<console::Study> s = console::parse_study("Q=0.001,8,1E6", error);
  ASSERT_TRUE(s.has_value());
  std::vector<console::StudyRun> runs = study(programs::critbisect, "Q=0.001,8,1E6", {".001,3.,1.2,9.8"});
  std::string script = console::study_plot(programs::critbisect, *s, runs);
  // The item, printed, accurate, printed where outside, printed where coarse.
  std::vector<std::vector<std::string>> points = {{"0.001", "0.003051758", "NaN", "0.003051758"},
                                                  {"8", "0.8026123", "NaN", "NaN"},
                                                  {"1E6", "99.99695", "99.99695", "NaN"}};
  std::vector<std::vector<std::string>> drawn;
  std::string block = script.substr(0, script.find("EOD\n", script.find("EOD\n") + 1));
  for (const std::string& line : support::lines_of(block)) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    if (fields.size() == 5) drawn.push_back({fields[0], fields[1], fields[3], fields[4]});
  }
  EXPECT_EQ(drawn, points) << script;
  EXPECT_NE(script.find("title 'coarse: more than 1 % off'"), std::string::npos);
}

TEST(Study, ExportsOfAStudy) {
  support::Run csv = support::execute("critbisect", "--data - --vary Q=10:10000:10 --csv -", "8.,2.,0,9.8\n");
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(support::lines_of(csv.out).size(), 1001u);  // the header and a row per value
  support::Run svg = support::execute("critbisect", "--data - --vary Q=10:10000:10 --plot -", "8.,2.,0,9.8\n");
  EXPECT_EQ(svg.status, 0);
  EXPECT_NE(svg.out.find("<text>accurate</text>"), std::string::npos);
  EXPECT_NE(svg.out.find("<text>printed (the method)</text>"), std::string::npos);
  EXPECT_NE(svg.out.find("<text>outside its bound</text>"), std::string::npos);
}

}  // namespace
