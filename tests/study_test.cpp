// Studies of one item (--vary): every study row is the single run it
// stands for; critbisect's depth flattens at its bracket's top where the
// accurate depth goes on; bad ranges and names are one line and exit 2; a
// run that faults shows its fault in its row and the study goes on.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

// The study's runs, in process, on `data` (a program's built-in lines by default).
std::vector<app::StudyRun> study(const app::Program& program, const std::string& vary,
                                     const support::DataLines& data) {
  std::string error;
  std::optional<app::Study> s = app::parse_study(vary, error);
  EXPECT_TRUE(s.has_value()) << error;
  std::vector<console::DataLine> lines;
  for (const std::string& line : data) lines.push_back({line, static_cast<int>(lines.size()) + 1});
  std::optional<std::vector<app::StudyRun>> runs =
      app::run_study(program, console::DataList(std::move(lines), "DATA"), *s, error);
  EXPECT_TRUE(runs.has_value()) << error;
  return runs.value_or(std::vector<app::StudyRun>{});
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
    const app::Program& program;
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
    std::vector<app::StudyRun> runs = study(c.program, values, data);
    ASSERT_EQ(runs.size(), 3u);
    for (const app::StudyRun& run : runs) {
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
  std::vector<app::StudyRun> runs = study(programs::critbisect, "Q=10:10000:10", {"8.,2.,0,9.8"});
  ASSERT_EQ(runs.size(), 1000u);
  for (const app::StudyRun& run : runs) {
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
    const char* program;
    std::string args;
    const char* err;
    const char* input = "";
  } cases[] = {
      {"critbisect", "--vary Q=1:2:0", "critbisect: --vary: \"Q=1:2:0\": the step must not be 0\n"},
      {"critbisect", "--vary Q=2:1:1", "critbisect: --vary: \"Q=2:1:1\": the step must be negative to go from 2 to 1\n"},
      {"critbisect", "--vary Q=1:2:-1", "critbisect: --vary: \"Q=1:2:-1\": the step must be positive to go from 1 to 2\n"},
      {"critbisect", "--vary Q=1:2:1e-6", "critbisect: --vary: \"Q=1:2:1e-6\": 1000001 values, more than 100000\n"},
      {"critbisect", "--vary Q=1E308:-1E308:-1E307",
       "critbisect: --vary: \"Q=1E308:-1E308:-1E307\": more than 100000 values\n"},
      {"critbisect", "--vary Q=1,x", "critbisect: --vary: \"Q=1,x\": \"x\" is not a number\n"},
      {"critbisect", "--vary Q", "critbisect: --vary: \"Q\": ITEM=FROM:TO:STEP or ITEM=V1,V2,... is wanted\n"},
      {"critbisect", "--vary D=1:2:1",
       "critbisect: --vary: \"D=1:2:1\": no data item D in the data; the items are Q, B, M, G\n"},
      {"critbisect", "--vary", "critbisect: --vary needs ITEM=FROM:TO:STEP or ITEM=V1,V2,...\n"},
      // Values are numbers as the data list reads them: what strtod reads
      // besides (hexadecimal, inf, a line end after the digits) would reach
      // the data line or a heading.
      {"critbisect", "--vary Q=0x10", "critbisect: --vary: \"Q=0x10\": \"0x10\" is not a number\n"},
      {"critbisect", "--vary Q=1:0x10:1", "critbisect: --vary: \"Q=1:0x10:1\": \"0x10\" is not a number\n"},
      {"critbisect", "--vary Q=8,inf", "critbisect: --vary: \"Q=8,inf\": \"inf\" is not a number\n"},
      {"critbisect", "--vary 'Q=8\n9'", "critbisect: --vary: \"Q=8\\x0a9\": \"8\\x0a9\" is not a number\n"},
      {"critbisect", "--vary Q=1:1E999:1", "critbisect: --vary: \"Q=1:1E999:1\": \"1E999\" is too large\n"},
      {"critbisect", "--vary 'Q=1:2:3:4'", "critbisect: --vary: \"Q=1:2:3:4\": FROM:TO:STEP is three numbers\n"},
      {"critbisect", "--vary 'Q\n=1'", "critbisect: --vary: \"Q\\x0a=1\": \"Q\\x0a\" is not an item's name\n"},
      // A bare name where the record repeats stands for several items.
      {"wsprofile", "--vary Q=20,25",
       "wsprofile: --vary: \"Q=20,25\": Q stands for 3 items here: Q[1], Q[2], Q[3]; name one\n"},
      {"pumpjunction", "--vary D=1,2",
       "pumpjunction: --vary: \"D=1,2\": D stands for 5 items here: D[0], D[1], D[2], D[3], D[4]; name one\n"},
      {"homologous", "--vary H1=1,2",
       "homologous: --vary: \"H1=1,2\": H1 stands for 15 items here: H1(1), H1(2), H1(3), H1(4), H1(5), H1(6), H1(7), "
       "H1(8), H1(9), H1(10) and 5 more; name one\n"},
      {"pumpjunction", "--vary D[9]=1:2:1",
       "pumpjunction: --vary: \"D[9]=1:2:1\": no data item D[9] in the data; the items are N, G, KVIS, II, DQQ, A0, "
       "A1, A2, A3, Z[0], L[0], D[0], EP[0], Z[1], L[1], D[1], EP[1], Z[2], L[2], D[2], EP[2], Z[3], L[3], D[3], "
       "EP[3], Z[4], L[4], D[4], EP[4]\n"},
      // No item to vary at all.
      {"simpsonrule", "--vary X=1",
       "simpsonrule: --vary: \"X=1\": simpsonrule reads no data, so it has no item to vary\n"},
      {"critbisect", "--data - --vary Q=1",
       "critbisect: --vary: \"Q=1\": no data item Q in the data; the data hold no items\n", "# nothing but a comment\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    support::Run run = support::execute(c.program, c.args, c.input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Study, ABareNameWhereTheDataHoldOneRecordIsThatRecordsItem) {
  const std::string set = "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n";
  support::Run bare = support::execute("wsprofile", "--data - --vary Q=20,25 --csv -", set);
  support::Run named = support::execute("wsprofile", "--data - --vary Q[1]=20,25 --csv -", set);
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(support::lines_of(bare.out).size(), 3u);
  EXPECT_EQ(bare.out.substr(bare.out.find('\n')), named.out.substr(named.out.find('\n')));  // all but the item's name
}

TEST(Study, NotesBeforeTheTable) {
  const std::string study_of_q = "critbisect: study of Q: ";
  struct Case {
    const char* program;
    const char* args;
    const char* input;
    std::string err;
  } cases[] = {
      // The 8,0 typo shifts every item: the one left over is noted once, where it stands in the file.
      {"critbisect", "--data - --vary Q=8,9", "8,0,2.,1.2,9.8\n",
       "critbisect: note: 1 data item was not read: \"9.8\" (standard input line 1, item 5)\n" + study_of_q +
           "2 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      {"critbisect", "--data - --vary Q=8,9", "8,2,1.2,9.8\n\"unclosed\n",
       "critbisect: note: 1 data item was not read: a line that cannot be split (standard input line 2, item 1: text "
       "without its closing quote)\n" + study_of_q + "2 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      // A single holds about seven digits: values closer than that are one value to the program.
      {"critbisect", "--vary Q=8:8.0000005:1e-7", "",
       "critbisect: note: --vary Q: 4 values are stored as an earlier one is, the first 8.0000001 as 8 (8): their "
       "runs repeat those\n" + study_of_q + "6 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      {"gatemoment", "--vary II=20,20.4,21", "",
       "gatemoment: note: --vary II: 20.4 is stored as 20 is (20): its run repeats that one\ngatemoment: study of II: "
       "3 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      // Zero and minus zero are different values to a program.
      {"critbisect", "--vary M=0,-0", "", "critbisect: study of M: 2 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    support::Run run = support::execute(c.program, c.args, c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("STUDY: ", 0), 0u);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Study, ARunThatFaultsShowsItsFaultAndTheStudyGoesOn) {
  // A bottom width of -50 with side slope 1 leaves no flow area at the first tested depth, 50.
  std::vector<app::StudyRun> runs = study(programs::critbisect, "B=-51,-50,-49", {"8,2,1,9.8"});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].fault, "");
  EXPECT_EQ(runs[1].fault, "Division by zero");
  EXPECT_EQ(runs[2].fault, "");

  support::Run table = support::execute("critbisect", "--data - --vary B=-51,-50,-49", "8,2,1,9.8\n");
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.out.find("         -50 Division by zero\n"), std::string::npos) << table.out;
  EXPECT_EQ(table.err, "critbisect: study of B: 3 runs, 2 with a result outside its bound, 1 stopped by a fault\n");
}

// A check row of a made-up run: only its quantity, set and printed figure matter here.
accurate::Row check_row(int set, const char* quantity, const char* printed) {
  accurate::Row row;
  row.quantity = quantity;
  row.unit = "m";
  row.group = set;
  row.printed = printed;
  row.printed_value = std::stod(printed);
  row.accurate = row.printed_value;
  return row;
}

// The whitespace-separated words of a line.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

TEST(Study, ColumnsAreQuantitiesWhateverPlaceEachRunGivesThem) {
  // Runs that print different results: a quantity one run lacks keeps its
  // column, and the run shows "-" there (an empty CSV field, a JSON null).
  const app::Study study{"S0[1]", {"1", "2", "3", "4"}};
  std::vector<app::StudyRun> runs(4);
  runs[0] = {"1", {check_row(1, "YC", "1.5"), check_row(2, "YC", "2.5")}, {}, "", std::nullopt, 0};
  runs[1] = {"2", {check_row(1, "YN", "1.25"), check_row(1, "YC", "1.75"), check_row(2, "YC", "2.75")}, {}, "",
             std::nullopt, 0};
  runs[2] = {"3", {}, {}, "Division by zero", std::nullopt, 0};
  runs[3] = {"4", {check_row(2, "YC", "2.25"), check_row(2, "YC", "2.125")}, {}, "", std::nullopt, 0};

  std::vector<std::string> table = support::lines_of(app::study_table(programs::wsprofile, study, runs));
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table[1], "  [1] set 1: YN (m): printed, accurate, error %, status");
  EXPECT_EQ(table[2], "  [2] set 1: YC (m): printed, accurate, error %, status");
  EXPECT_EQ(table[3], "  [3] set 2: YC (m): printed, accurate, error %, status");
  EXPECT_EQ(table[4], "  [4] set 2: YC (m) #2: printed, accurate, error %, status");
  using Words = std::vector<std::string>;
  auto cells = [](const char* printed) { return Words{printed, printed, "0.0000", "ok"}; };
  auto missing = Words{"-", "-", "-", "-"};
  struct Row {
    std::size_t line;
    std::vector<Words> columns;
  } rows[] = {{6, {missing, cells("1.5"), cells("2.5"), missing}},
              {7, {cells("1.25"), cells("1.75"), cells("2.75"), missing}},
              {9, {missing, missing, cells("2.25"), cells("2.125")}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(table[row.line]);
    Words expected{std::to_string(row.line - 5)};
    for (const Words& column : row.columns) expected.insert(expected.end(), column.begin(), column.end());
    EXPECT_EQ(words(table[row.line]), expected);
  }
  EXPECT_EQ(words(table[8]), (Words{"3", "Division", "by", "zero"}));

  std::vector<std::string> csv = support::lines_of(app::study_csv(study, runs));
  ASSERT_EQ(csv.size(), 5u);
  EXPECT_EQ(csv[1], "1,,,,,1.5,1.5,0,ok,2.5,2.5,0,ok,,,,\r");
  EXPECT_EQ(csv[4], "4,,,,,,,,,2.25,2.25,0,ok,2.125,2.125,0,ok\r");

  nlohmann::json json = nlohmann::json::parse(app::study_json(programs::wsprofile, study, runs));
  EXPECT_EQ(json["quantities"].size(), 4u);
  EXPECT_EQ(json["quantities"][0], "set 1: YN (m)");
  EXPECT_TRUE(json["runs"][0]["rows"][0].is_null());
  EXPECT_EQ(json["runs"][0]["rows"][1]["printed"], "1.5");
  EXPECT_TRUE(json["runs"][2]["rows"].empty());
  EXPECT_EQ(json["runs"][3]["rows"][3]["printed"], "2.125");
}

TEST(Study, EveryCsvRowHasTheHeadersFieldsAndEachFigureItsQuantitys) {
  // The bed slope of set 1 negative and positive: the runs print different results.
  std::vector<app::StudyRun> runs = study(programs::wsprofile, "S0[1]=-0.01,0.025", support::data_of(programs::wsprofile));
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_NE(runs[0].rows.size(), runs[1].rows.size());
  std::string text = app::study_csv({"S0[1]", {"-0.01", "0.025"}}, runs);
  std::vector<std::vector<std::string>> fields;
  for (const std::string& line : support::lines_of(text)) {
    std::vector<std::string>& row = fields.emplace_back();
    std::istringstream in(line.substr(0, line.size() - 1));  // without its CR
    for (std::string field; std::getline(in, field, ',');) row.push_back(field);
    if (line.size() > 1 && line[line.size() - 2] == ',') row.emplace_back();
  }
  ASSERT_EQ(fields.size(), 3u);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE(runs[r].value);
    ASSERT_EQ(fields[r + 1].size(), fields[0].size());
    std::size_t found = 0;
    for (std::size_t f = 1; f < fields[0].size(); f += 4) {
      std::string quantity = fields[0][f].substr(0, fields[0][f].size() - std::string(" printed").size());
      const accurate::Row* row = nullptr;
      for (const accurate::Row& candidate : runs[r].rows)
        if ("set " + std::to_string(candidate.group) + ": " + candidate.quantity + " (" + candidate.unit + ")" == quantity)
          row = &candidate;
      SCOPED_TRACE(quantity);
      EXPECT_EQ(fields[r + 1][f], row != nullptr ? row->printed : "");
      found += row != nullptr;
    }
    EXPECT_EQ(found, runs[r].rows.size());
  }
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
  std::optional<app::Study> s = app::parse_study("Q=0.001,8,1E6", error);
  ASSERT_TRUE(s.has_value());
  std::vector<app::StudyRun> runs = study(programs::critbisect, "Q=0.001,8,1E6", {".001,3.,1.2,9.8"});
  std::string script = app::study_plot(programs::critbisect, *s, runs);
  // The item, printed, accurate, printed where outside, printed where coarse.
  std::vector<std::vector<std::string>> points = {{"0.001", "0.003051758", "NaN", "0.003051758"},
                                                  {"8", "0.8026123", "NaN", "NaN"},
                                                  {"1000000", "99.99695", "99.99695", "NaN"}};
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

  // Values written as data writes numbers go out as the numbers they are.
  support::Run json = support::execute("critbisect", "--vary Q=1D1,20! --json -");
  EXPECT_EQ(json.status, 0);
  nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["runs"][0]["value"], 10.0);
  EXPECT_EQ(doc["runs"][1]["value"], 20.0);
}

}  // namespace
