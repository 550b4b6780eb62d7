// Studies (--vary, once or twice): every study row is the single run it
// stands for; critbisect's depth flattens at its bracket's top where the
// accurate depth goes on; bad ranges, names and choices are one line and
// exit 2; a run that faults shows its fault in its row and the study goes
// on; a text item is varied over texts; the table and picture show the
// results that change, or those chosen; ranges by a factor; two items.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/study.h"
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
    accurate::RunView record = support::run(c.program).view;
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
      support::Outcome single = support::run(c.program, support::with_item(data, c.line, c.at, run.value));
      EXPECT_EQ(run.fault.empty(), single.status == 0) << single.err;
      EXPECT_EQ(printed(run.results), printed(single.view.results));
      ASSERT_EQ(run.rows.size(), single.rows.size());
      for (std::size_t i = 0; i < run.rows.size(); ++i) {
        EXPECT_EQ(run.rows[i].printed, single.rows[i].printed);
        EXPECT_EQ(run.rows[i].row().ok(), single.rows[i].ok());
      }
    }
  }
}

// A check row as a table, an export and a picture read it, every figure to the bit.
std::string row_text(const accurate::Row& row) {
  char figures[160];
  std::snprintf(figures, sizeof figures, " %a %a %a %d", row.printed_value, row.accurate.value_or(-1.0), row.allowed,
                static_cast<int>(row.status));
  return std::to_string(row.group) + " " + row.quantity + " (" + row.unit + ") " + row.result + " " + row.printed +
         figures + " " + row.reason;
}

TEST(Study, ARunFromALaterDataSetIsTheWholeRunItStandsFor) {
  // wsprofile's sets are each a problem of their own: the runs of a study
  // of a later set start at that set, the earlier ones shared. Each run is
  // still the whole run on its data, earlier sets and faults included (S0
  // = 0 and a negative Q stop the run at the studied set), in a study of one
  // item or of two in different sets.
  support::DataLines three = support::data_of(programs::wsprofile);
  support::DataLines four = three;
  four.insert(four.begin() + 1, "\"US\",600.,8,.8,.012,.0002,500.,6.");
  struct Case {
    support::DataLines data;
    std::vector<std::string> vary;
    std::vector<std::pair<std::size_t, std::size_t>> at;  // each item's line and place
  } cases[] = {
      {three, {"S0[3]=-0.0002:0.0004:0.0002"}, {{2, 5}}},
      {three, {"Q[2]=-10:30:10"}, {{1, 6}}},
      {four, {"Q[4]=15,25", "YD[2]=0,6"}, {{3, 6}, {1, 7}}},
  };
  // In the data's units, and with the rows in US units (--units US).
  using Units = std::optional<console::UnitSystem>;
  for (Units units : {Units(), Units(console::UnitSystem::Feet)}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vary[0] + (units ? " in US units" : ""));
    std::string error;
    std::optional<app::StudySpec> spec = app::parse_studies(c.vary, error);
    ASSERT_TRUE(spec.has_value()) << error;
    spec->threads = 1;
    spec->units = units;
    std::optional<app::StudyRuns> runs = app::run_studies(programs::wsprofile, support::data_list(c.data), *spec, error);
    ASSERT_TRUE(runs.has_value()) << error;
    for (std::size_t t = 0; t < runs->tables.size(); ++t) {
      for (std::size_t k = 0; k < runs->tables[t].size(); ++k) {
        const app::StudyRun& run = runs->tables[t][k];
        // The values as given (a table in US units shows them converted).
        const std::string& value = spec->first.values[k];
        support::DataLines data = support::with_item(c.data, c.at[0].first, c.at[0].second, value);
        if (spec->second) data = support::with_item(data, c.at[1].first, c.at[1].second, spec->second->values[t]);
        SCOPED_TRACE(value);
        app::RunOutcome single = app::run_once(programs::wsprofile, support::data_list(data), {.units = units});
        EXPECT_EQ(run.fault.empty(), single.status == 0) << single.fault;
        if (!units) {
          EXPECT_EQ(printed(run.results), printed(single.view.results));
        }
        std::string study_rows, single_rows;
        for (const app::StudyRow& row : run.rows) study_rows += row_text(row.row()) + "\n";
        for (const accurate::Row& row : single.rows) single_rows += row_text(row) + "\n";
        EXPECT_EQ(study_rows, single_rows);
        if (single.status == 0) {
          EXPECT_EQ(run.read, static_cast<int>(support::item_count(data)));
        }
        EXPECT_EQ(run.stored, static_cast<double>(std::stof(value)));
      }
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
    const accurate::Row row = run.rows[0].row();
    double q = std::stod(run.value);
    // A rectangle's closed form, with the G the program holds (9.8 in single).
    EXPECT_NEAR(*row.accurate, std::cbrt(q * q / (static_cast<double>(9.8f) * 4)), 1e-9 * *row.accurate);
    EXPECT_LT(row.printed_value, 100);
    // Past a depth of 100 - 100/2^14 the bisection cannot follow.
    EXPECT_EQ(row.ok(), *row.accurate < 100 - 100.0 / 16384) << row.printed;
  }
  EXPECT_TRUE(runs[624].rows[0].row().ok());    // Q = 6250
  EXPECT_FALSE(runs[626].rows[0].row().ok());   // Q = 6270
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
      {"critbisect", "--vary Q=0x10",
       "critbisect: --vary: \"Q=0x10\": \"0x10\" is not a number, and Q (discharge) is read as a number\n"},
      {"critbisect", "--vary Q=1:0x10:1", "critbisect: --vary: \"Q=1:0x10:1\": \"0x10\" is not a number\n"},
      {"critbisect", "--vary Q=8,inf", "critbisect: --vary: \"Q=8,inf\": \"inf\" is not a number\n"},
      {"critbisect", "--vary 'Q=8\n9'",
       "critbisect: --vary: \"Q=8\\x0a9\": \"8\\x0a9\" is neither a number nor a text a data line can hold\n"},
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
      // Ranges by a factor: of one sign, toward TO, bounded in count.
      {"critbisect", "--vary Q=1:10:*0.5", "critbisect: --vary: \"Q=1:10:*0.5\": the factor 0.5 leads away from 10\n"},
      {"critbisect", "--vary Q=1000:1:*10", "critbisect: --vary: \"Q=1000:1:*10\": the factor 10 leads away from 1\n"},
      {"critbisect", "--vary Q=-1:10:*2",
       "critbisect: --vary: \"Q=-1:10:*2\": a range by a factor runs between two numbers of one sign, neither 0, "
       "not from -1 to 10\n"},
      {"critbisect", "--vary Q=0:10:*2",
       "critbisect: --vary: \"Q=0:10:*2\": a range by a factor runs between two numbers of one sign, neither 0, "
       "not from 0 to 10\n"},
      {"critbisect", "--vary Q=1:10:*1",
       "critbisect: --vary: \"Q=1:10:*1\": the factor of *F is a number above 0 other than 1, not 1\n"},
      {"critbisect", "--vary Q=1:10:*-2",
       "critbisect: --vary: \"Q=1:10:*-2\": the factor of *F is a number above 0 other than 1, not -2\n"},
      {"critbisect", "--vary Q=1E-300:1E300:*1.0001",
       "critbisect: --vary: \"Q=1E-300:1E300:*1.0001\": 13816202 values, more than 100000\n"},
      // A text item takes texts, a number item numbers, each as a data line writes them.
      {"wsprofile", "--vary UNIT[1]=1,2",
       "wsprofile: --vary: \"UNIT[1]=1,2\": 1 is a number, and UNIT[1] (unit system: \"SI\" for metres or other "
       "text for feet) is read as a text: vary it over texts (UNIT[1]=SI,US), quoted where a text reads as a number "
       "(\"1\")\n"},
      {"wsprofile", "--vary Q[2]=SI,US",
       "wsprofile: --vary: \"Q[2]=SI,US\": \"SI\" is not a number, and Q[2] (discharge) is read as a number\n"},
      {"wsprofile", "--vary 'Q[2]=\"25\"'",
       "wsprofile: --vary: \"Q[2]=\"25\"\": \"25\" is not a number, and Q[2] (discharge) is read as a number\n"},
      {"wsprofile", "--vary UNIT[1]=SI,1",
       "wsprofile: --vary: \"UNIT[1]=SI,1\": 1 is a number among texts: quote it (\"1\") for the text\n"},
      {"wsprofile", "--vary 'UNIT[1]=\"SI'", "wsprofile: --vary: \"UNIT[1]=\"SI\": a text without its closing quote\n"},
      {"wsprofile", "--vary 'UNIT[1]=\"SI\"x,US'",
       "wsprofile: --vary: \"UNIT[1]=\"SI\"x,US\": \"SI\" has more after its closing quote\n"},
      {"wsprofile", "--vary 'UNIT[1]=a\"b'",
       "wsprofile: --vary: \"UNIT[1]=a\"b\": a quote inside the value a\"b: quote a whole text (\"a b\")\n"},
      // Two items: two different ones, at most kStudyValues runs; not three.
      // The second --vary is the one named where the two cannot go together.
      {"critbisect", "--vary Q=1,2 --vary Q=3",
       "critbisect: --vary: \"Q=3\": a study of two items varies two different items, not Q twice\n"},
      {"wsprofile", "--data - --vary Q=1,2 --vary Q[1]=3",
       "wsprofile: --vary: \"Q[1]=3\": a study of two items varies two different items: Q and Q[1] are one item "
       "here\n",
       "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n"},
      {"critbisect", "--vary Q=1:1000:1 --vary M=0:100:1",
       "critbisect: --vary: \"M=0:100:1\": 1000 values of Q for each of 101 of M: 101000 runs, more than 100000\n"},
      {"critbisect", "--vary Q=1 --vary D=2",
       "critbisect: --vary: \"D=2\": no data item D in the data; the items are Q, B, M, G\n"},
      {"critbisect", "--vary Q=1 --vary M=2 --vary B=3",
       "critbisect: --vary given three times, \"Q=1\", \"M=2\" and \"B=3\": a study varies one item or two\n"},
      // The results shown: all, or names the study has, each once.
      {"critbisect", "--results all", "critbisect: --results chooses the results of a study: give --vary\n"},
      {"wsprofile", "--vary Q[3]=20,25 --results ''",
       "wsprofile: --results: \"\": all, or the names of results as the study's table heads them (YN[3],YC[3]), is "
       "wanted\n"},
      {"wsprofile", "--vary Q[3]=20,25 --results=YN[3],,YC[3]",
       "wsprofile: --results: \"YN[3],,YC[3]\": all, or the names of results as the study's table heads them "
       "(YN[3],YC[3]), is wanted\n"},
      {"wsprofile", "--vary Q[3]=20,25 --results YN[3],YN[3]",
       "wsprofile: --results: \"YN[3],YN[3]\": names \"YN[3]\" twice\n"},
      {"wsprofile", "--vary Q[3]=20,25 --results 'YN[3],Q[3]'",
       "wsprofile: --results: \"YN[3],Q[3]\": no result \"Q[3]\" in this study; its results are YN[1], YC[1], "
       "YXL[1], YN[2], YC[2], XEND[2], YN[3], YC[3], YXL[3]\n"},
      // No item to vary at all.
      {"simpsonrule", "--vary X=1",
       "simpsonrule: --vary: \"X=1\": simpsonrule reads no data, so it has no item to vary\n"},
      {"critbisect", "--data - --vary Q=1",
       "critbisect: --vary: \"Q=1\": no data item Q in the data; the data hold no items\n", "# nothing but a comment\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    support::Outcome run = support::execute(c.program, c.args, c.input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Study, ABareNameWhereTheDataHoldOneRecordIsThatRecordsItem) {
  const std::string set = "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n";
  support::Outcome bare = support::execute("wsprofile", "--data - --vary Q=20,25 --csv -", set);
  support::Outcome named = support::execute("wsprofile", "--data - --vary Q[1]=20,25 --csv -", set);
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
      // Of several values stored alike, the note names the first to repeat one, whatever the values' order.
      {"critbisect", "--vary Q=3,2,2.00000001,3.00000001,1,1.00000001", "",
       "critbisect: note: --vary Q: 3 values are stored as an earlier one is, the first 2.00000001 as 2 (2): their "
       "runs repeat those\n" + study_of_q + "6 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      {"gatemoment", "--vary II=20,20.4,21 --results all", "",
       "gatemoment: note: --vary II: 20.4 is stored as 20 is (20): its run repeats that one\ngatemoment: study of II: "
       "3 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      {"critbisect", "--vary Q=1,2 --vary M=1,1.00000001", "",
       "critbisect: note: --vary M: 1.00000001 is stored as 1 is (1): its run repeats that one\ncritbisect: study of Q "
       "and M: 4 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      // Zero and minus zero are different values to a program, though here they give the same result.
      {"critbisect", "--vary M=0,-0", "",
       "critbisect: note: --vary M: no result changes from run to run\n"
       "critbisect: study of M: 2 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      // Results the same in every run are left out, and named; a picture draws four at most.
      {"gatemoment", "--vary II=20,20.4,21", "",
       "gatemoment: note: --vary II: 20.4 is stored as 20 is (20): its run repeats that one\ngatemoment: note: 2 results "
       "are the same in every run, so the table and the picture leave them out (--results all shows them): THETAO, "
       "DEPTH\ngatemoment: study of II: 3 runs, 0 with a result outside its bound, 0 stopped by a fault\n"},
      {"wsprofile", "--vary Q[1]=20,25 --results all --plot picture.svg", "",
       "wsprofile: note: --plot: the picture shows the first 4 of the 9 results in the table (YN[1], YC[1], YXL[1], "
       "YN[2]); --results chooses which\nwsprofile: study of Q[1]: 2 runs, 0 with a result outside its bound, 0 stopped "
       "by a fault\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    support::Outcome run = support::execute(c.program, c.args, c.input);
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
  // The name is held out of line: a copy holds its own, and a copy of a run
  // that ended normally holds none.
  app::StudyRun copy = runs[1];
  EXPECT_EQ(copy.fault, "Division by zero");
  copy = runs[0];
  EXPECT_TRUE(copy.fault.empty());
  copy = runs[1];
  EXPECT_EQ(copy.fault, "Division by zero");
  EXPECT_EQ(runs[1].fault, "Division by zero");

  support::Outcome table = support::execute("critbisect", "--data - --vary B=-51,-50,-49", "8,2,1,9.8\n");
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.out.find("         -50 Division by zero\n"), std::string::npos) << table.out;
  // Both runs that ended print the same depth, outside its bound.
  EXPECT_EQ(table.err,
            "critbisect: note: --vary B: no result changes from run to run\n"
            "critbisect: study of B: 3 runs, 2 with a result outside its bound, 1 stopped by a fault\n");
}

// A check row of a made-up run: only its quantity, set and printed figure matter here.
accurate::Row check_row(int set, const char* quantity, const char* printed) {
  accurate::Row row;
  row.quantity = quantity;
  row.result = quantity;
  row.unit = "m";
  row.group = set;
  row.printed = printed;
  row.printed_value = std::stod(printed);
  row.accurate = row.printed_value;
  row.status = accurate::status(row, app::kTolerance);
  return row;
}

// The whitespace-separated words of a line.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// A made-up study of one item, and its columns as the table shows them.
app::StudyRuns made_up(app::Study study, std::vector<app::StudyRun> runs) {
  app::StudyRuns made;
  made.spec.first = std::move(study);
  made.tables.push_back(std::move(runs));
  return made;
}

app::StudyRun made_run(const char* value, std::vector<accurate::Row> rows, const char* fault = "") {
  app::StudyRun run;
  run.value = value;
  for (accurate::Row& row : rows) run.rows.push_back(app::StudyRow::of(std::move(row)));
  run.fault = fault;
  return run;
}

app::StudyColumns columns_of(const app::StudyRuns& runs) {
  std::string error;
  std::optional<app::StudyColumns> columns = app::study_columns(runs, error);
  EXPECT_TRUE(columns.has_value()) << error;
  return columns.value_or(app::StudyColumns{});
}

TEST(Study, ColumnsAreQuantitiesWhateverPlaceEachRunGivesThem) {
  // Runs that print different results: a quantity one run lacks keeps its
  // column, and the run shows "-" there (an empty CSV field, a JSON null).
  std::vector<app::StudyRun> made(4);
  made[0] = made_run("1", {check_row(1, "YC", "1.5"), check_row(2, "YC", "2.5")});
  made[1] = made_run("2", {check_row(1, "YN", "1.25"), check_row(1, "YC", "1.75"), check_row(2, "YC", "2.75")});
  made[2] = made_run("3", {}, "Division by zero");
  made[3] = made_run("4", {check_row(2, "YC", "2.25"), check_row(2, "YC", "2.125")});
  app::StudyRuns runs = made_up({"S0[1]", {"1", "2", "3", "4"}}, made);
  app::StudyColumns columns = columns_of(runs);

  std::vector<std::string> table = support::lines_of(app::study_table(programs::wsprofile, runs, columns));
  ASSERT_EQ(table.size(), 11u);
  EXPECT_EQ(table[1], "  YN[1]    set 1: YN (m)");
  EXPECT_EQ(table[2], "  YC[1]    set 1: YC (m)");
  EXPECT_EQ(table[3], "  YC[2]    set 2: YC (m)");
  EXPECT_EQ(table[4], "  YC[2]#2  set 2: YC (m) #2");
  EXPECT_EQ(table[5], "  each result: printed, accurate, error %, status");
  using Words = std::vector<std::string>;
  EXPECT_EQ(words(table[6]), (Words{"S0[1]", "YN[1]", "printed", "accurate", "error", "%", "YC[1]", "printed", "accurate",
                                    "error", "%", "YC[2]", "printed", "accurate", "error", "%", "YC[2]#2", "printed",
                                    "accurate", "error", "%"}));
  auto cells = [](const char* printed) { return Words{printed, printed, "0.0000", "ok"}; };
  auto missing = Words{"-", "-", "-", "-"};
  struct Row {
    std::size_t line;
    std::vector<Words> columns;
  } rows[] = {{7, {missing, cells("1.5"), cells("2.5"), missing}},
              {8, {cells("1.25"), cells("1.75"), cells("2.75"), missing}},
              {10, {missing, missing, cells("2.25"), cells("2.125")}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(table[row.line]);
    Words expected{std::to_string(row.line - 6)};
    for (const Words& column : row.columns) expected.insert(expected.end(), column.begin(), column.end());
    EXPECT_EQ(words(table[row.line]), expected);
  }
  EXPECT_EQ(words(table[9]), (Words{"3", "Division", "by", "zero"}));

  std::vector<std::string> csv = support::lines_of(app::study_csv(runs, columns));
  ASSERT_EQ(csv.size(), 5u);
  EXPECT_EQ(csv[1], "1,,,,,1.5,1.5,0,ok,2.5,2.5,0,ok,,,,\r");
  EXPECT_EQ(csv[4], "4,,,,,,,,,2.25,2.25,0,ok,2.125,2.125,0,ok\r");

  nlohmann::json json = nlohmann::json::parse(app::study_json(programs::wsprofile, runs, columns));
  EXPECT_EQ(json["quantities"].size(), 4u);
  EXPECT_EQ(json["quantities"][0], "set 1: YN (m)");
  EXPECT_EQ(json["names"][3], "YC[2]#2");
  EXPECT_TRUE(json["runs"][0]["rows"][0].is_null());
  EXPECT_EQ(json["runs"][0]["rows"][1]["printed"], "1.5");
  EXPECT_TRUE(json["runs"][2]["rows"].empty());
  EXPECT_EQ(json["runs"][3]["rows"][3]["printed"], "2.125");
  EXPECT_EQ(json["runs"][3]["rows"][3]["name"], "YC[2]#2");
}

TEST(Study, EveryCsvRowHasTheHeadersFieldsAndEachFigureItsQuantitys) {
  // The bed slope of set 1 negative and positive: the runs print different results.
  std::vector<app::StudyRun> runs = study(programs::wsprofile, "S0[1]=-0.01,0.025", support::data_of(programs::wsprofile));
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_NE(runs[0].rows.size(), runs[1].rows.size());
  app::StudyRuns made = made_up({"S0[1]", {"-0.01", "0.025"}}, runs);
  std::string text = app::study_csv(made, columns_of(made));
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
      const app::StudyRow* row = nullptr;
      for (const app::StudyRow& candidate : runs[r].rows)
        if ("set " + std::to_string(candidate.said().group) + ": " + candidate.said().quantity + " (" +
                candidate.said().unit + ")" ==
            quantity)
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
    support::Outcome table = support::execute("critbisect", args, data);
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.err, c.count);
    std::vector<std::string> lines = support::lines_of(table.out);
    ASSERT_EQ(lines.size(), 7u) << table.out;
    for (std::size_t i = 0; i < 3; ++i) {
      std::istringstream row(lines[4 + i]);
      std::vector<std::string> cells;
      for (std::string cell; row >> cell;) cells.push_back(cell);
      EXPECT_EQ(cells.back(), c.statuses[i]) << lines[4 + i];
    }
    support::Outcome csv = support::execute("critbisect", args + " --csv -", data);
    std::vector<std::string> csv_lines = support::lines_of(csv.out);
    ASSERT_EQ(csv_lines.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
      std::string line = csv_lines[1 + i];
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_EQ(line.substr(line.rfind(',') + 1), c.statuses[i]) << line;
    }
    support::Outcome json = support::execute("critbisect", args + " --json -", data);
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
  app::StudyRuns made = made_up(*s, runs);
  std::string script = app::study_plot(programs::critbisect, made, columns_of(made));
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
  support::Outcome csv = support::execute("critbisect", "--data - --vary Q=10:10000:10 --csv -", "8.,2.,0,9.8\n");
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(support::lines_of(csv.out).size(), 1001u);  // the header and a row per value
  support::Outcome svg = support::execute("critbisect", "--data - --vary Q=10:10000:10 --plot -", "8.,2.,0,9.8\n");
  EXPECT_EQ(svg.status, 0);
  EXPECT_NE(svg.out.find("<text>accurate</text>"), std::string::npos);
  EXPECT_NE(svg.out.find("<text>printed (the method)</text>"), std::string::npos);
  EXPECT_NE(svg.out.find("<text>outside its bound</text>"), std::string::npos);

  // Values written as data writes numbers go out as the numbers they are.
  support::Outcome json = support::execute("critbisect", "--vary Q=1D1,20! --json -");
  EXPECT_EQ(json.status, 0);
  nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["runs"][0]["value"], 10.0);
  EXPECT_EQ(doc["runs"][1]["value"], 20.0);
}

TEST(Study, ATextItemIsVariedOverTextsAsDataWriteThem) {
  // Set 1 in metres and in feet: bare texts and quoted ones are the same values.
  for (const char* values : {"SI,US", "'\"SI\",\"US\"'"}) {
    SCOPED_TRACE(values);
    support::Outcome table = support::execute("wsprofile", std::string("--vary UNIT[1]=") + values);
    EXPECT_EQ(table.status, 0) << table.err;
    std::vector<std::string> lines = support::lines_of(table.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "STUDY: wsprofile with UNIT[1] over \"SI\", \"US\", 2 runs");
    // One column a quantity, in the units of either run.
    EXPECT_EQ(words(lines[1]),
              (std::vector<std::string>{"YN[1]", "set", "1:", "normal", "depth", "YN", "(m", "or", "ft)"}));
    EXPECT_EQ(table.out.find("YN[1]#2"), std::string::npos) << table.out;
    EXPECT_EQ(words(lines[lines.size() - 2])[0], "\"SI\"");
    EXPECT_EQ(words(lines.back())[0], "\"US\"");
  }
  // Each run is the single run on the data with that text.
  std::vector<app::StudyRun> runs = study(programs::wsprofile, "UNIT[1]=US,\"a, b\"", support::data_of(programs::wsprofile));
  ASSERT_EQ(runs.size(), 2u);
  support::DataLines data = support::data_of(programs::wsprofile);
  for (const app::StudyRun& run : runs) {
    SCOPED_TRACE(run.value);
    support::Outcome single = support::run(programs::wsprofile, support::with_item(data, 0, 0, "\"" + run.value + "\""));
    ASSERT_EQ(run.rows.size(), single.rows.size());
    for (std::size_t i = 0; i < run.rows.size(); ++i) EXPECT_EQ(run.rows[i].said().unit + run.rows[i].printed, single.rows[i].unit + single.rows[i].printed);
  }
  support::Outcome csv = support::execute("wsprofile", "--vary UNIT[1]=SI,US --csv -");
  EXPECT_EQ(csv.out.substr(csv.out.find('\n') + 1, 3), "SI,");
  nlohmann::json json = nlohmann::json::parse(support::execute("wsprofile", "--vary UNIT[1]=SI,US --json -").out);
  EXPECT_EQ(json["runs"][1]["value"], "US");
}

TEST(Study, TheTableAndPictureShowTheResultsThatChangeOrThoseChosen) {
  // Q of set 3 changes set 3's results alone.
  struct Case {
    const char* results;
    std::vector<std::string> legend;  // the names the table heads
    std::size_t exported;             // the quantities in the CSV
  } cases[] = {
      {"", {"YN[3]", "YC[3]", "YXL[3]"}, 9},
      {"--results all", {"YN[1]", "YC[1]", "YXL[1]", "YN[2]", "YC[2]", "XEND[2]", "YN[3]", "YC[3]", "YXL[3]"}, 9},
      {"--results 'YC[3],YN[1]'", {"YC[3]", "YN[1]"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.results);
    support::Outcome table = support::execute("wsprofile", std::string("--vary Q[3]=20:30:5 ") + c.results);
    EXPECT_EQ(table.status, 0) << table.err;
    // The legend: the lines after the heading, to the one that says what each column holds.
    std::vector<std::string> lines = support::lines_of(table.out), legend;
    for (std::size_t i = 1; i < lines.size() && !lines[i].starts_with("  each"); ++i) legend.push_back(words(lines[i])[0]);
    EXPECT_EQ(legend, c.legend);
    support::Outcome csv = support::execute("wsprofile", std::string("--vary Q[3]=20:30:5 --csv - ") + c.results);
    std::string head = csv.out.substr(0, csv.out.find('\n'));
    EXPECT_EQ(static_cast<std::size_t>(std::count(head.begin(), head.end(), ',')), 4 * c.exported);
  }
  // The picture: four panels at most, each named with its brackets.
  support::Outcome svg = support::execute("wsprofile", "--vary Q[3]=20:30:5 --results all --plot -");
  EXPECT_EQ(svg.status, 0) << svg.err;
  EXPECT_NE(svg.out.find("<text>YN[2] (m)</text>"), std::string::npos);
  EXPECT_EQ(svg.out.find("YC[2] (m)"), std::string::npos);  // the fifth
  EXPECT_NE(svg.out.find("<text>Q[3] (m^3/s)</text>"), std::string::npos);
  support::Outcome apostrophe = support::execute("wsprofile", "--vary Q[2]=20:30:5 --results XEND[2] --plot -");
  EXPECT_NE(apostrophe.out.find("<text>set 2: distance of the profile's last row (m)</text>"), std::string::npos)
      << apostrophe.err;
  std::string error;
  app::StudySpec spec = *app::parse_studies(std::vector<std::string>{"Q[3]=20:30:5"}, error);
  spec.choice.all = true;
  std::optional<app::StudyRuns> runs =
      app::run_studies(programs::wsprofile, console::DataList(programs::wsprofile.method.data), spec, error);
  ASSERT_TRUE(runs.has_value()) << error;
  std::string script = app::study_plot(programs::wsprofile, *runs, columns_of(*runs));
  std::size_t plots = 0;
  for (std::size_t at = 0; (at = script.find("\nplot ", at)) != std::string::npos; ++at) ++plots;
  EXPECT_EQ(plots, 4u);
}

TEST(Study, ARangeByAFactorIsExactDecimalsOnALogarithmicAxis) {
  struct Case {
    const char* vary;
    std::vector<std::string> values;
  } cases[] = {
      {"Q=0.001:1000:*10", {"0.001", "0.01", "0.1", "1", "10", "100", "1000"}},
      {"Q=1000:0.001:*0.1", {"1000", "100", "10", "1", "0.1", "0.01", "0.001"}},
      {"Q=-1:-8:*2", {"-1", "-2", "-4", "-8"}},
      {"Q=3:10:*1.5", {"3", "4.5", "6.75"}},
      {"Q=2:2:*3", {"2"}},
      {"Q=1:1:*0.5", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vary);
    std::string error;
    std::optional<app::Study> s = app::parse_study(c.vary, error);
    ASSERT_TRUE(s.has_value()) << error;
    EXPECT_EQ(s->values, c.values);
    EXPECT_TRUE(s->logarithmic);
  }
  // A factor near 1 over a wide range is refused by its count, before any value is formed.
  std::string error;
  EXPECT_FALSE(app::parse_study("Q=1:1E100:*1.0001", error).has_value());
  EXPECT_EQ(error, "--vary: \"Q=1:1E100:*1.0001\": 2302701 values, more than 100000");

  std::vector<app::StudyRun> runs = study(programs::critbisect, "Q=0.001:1000:*10", support::data_of(programs::critbisect));
  app::StudyRuns log = made_up(*app::parse_study("Q=0.001:1000:*10", error), runs);
  EXPECT_NE(app::study_plot(programs::critbisect, log, columns_of(log)).find("set logscale x\n"), std::string::npos);
  app::StudyRuns linear = made_up(*app::parse_study("Q=1:7:1", error), runs);
  EXPECT_EQ(app::study_plot(programs::critbisect, linear, columns_of(linear)).find("logscale"), std::string::npos);
}

TEST(Study, TwoItemsMakeATableForEachValueOfTheSecondAndAFamilyOfCurves) {
  std::string error;
  std::optional<app::StudySpec> spec =
      app::parse_studies(std::vector<std::string>{"Q=1:3:1", "M=0,1"}, error);
  ASSERT_TRUE(spec.has_value()) << error;
  std::optional<app::StudyRuns> runs =
      app::run_studies(programs::critbisect, console::DataList(programs::critbisect.method.data), *spec, error);
  ASSERT_TRUE(runs.has_value()) << error;
  ASSERT_EQ(runs->tables.size(), 2u);
  // Every run is the single run with both items set.
  for (std::size_t t = 0; t < 2; ++t)
    for (const app::StudyRun& run : runs->tables[t]) {
      std::string line = run.value + ",2.," + spec->second->values[t] + ",9.8";
      SCOPED_TRACE(line);
      support::Outcome single = support::run(programs::critbisect, {line});
      ASSERT_EQ(run.rows.size(), 1u);
      EXPECT_EQ(run.rows[0].printed, single.rows[0].printed);
      EXPECT_EQ(run.stored_second, std::stod(spec->second->values[t]));
    }
  app::StudyColumns columns = columns_of(*runs);
  std::vector<std::string> table = support::lines_of(app::study_table(programs::critbisect, *runs, columns));
  ASSERT_EQ(table.size(), 14u);
  EXPECT_EQ(table[0], "STUDY: critbisect with Q (m^3/s) from 1 to 3 for each M (horizontal per vertical) from 0 to 1, 6 runs");
  EXPECT_EQ(table[3], "WITH M=0");
  EXPECT_EQ(table[9], "WITH M=1");
  EXPECT_EQ(words(table[12])[0], "2");
  std::vector<std::string> csv = support::lines_of(app::study_csv(*runs, columns));
  ASSERT_EQ(csv.size(), 7u);
  EXPECT_EQ(csv[0].substr(0, 35), "M,Q,critical depth YCR (m) printed,");
  EXPECT_EQ(csv[4].substr(0, 4), "1,1,");
  nlohmann::json json = nlohmann::json::parse(app::study_json(programs::critbisect, *runs, columns));
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[1]["with"], (nlohmann::json{{"item", "M"}, {"value", 1.0}}));
  EXPECT_EQ(json[1]["runs"][2]["value"], 3.0);
  // One curve for each value of M, named in the legend, its runs marked where not ok.
  std::string script = app::study_plot(programs::critbisect, *runs, columns);
  EXPECT_NE(script.find("title 'M = 0'"), std::string::npos);
  EXPECT_NE(script.find("title 'M = 1'"), std::string::npos);
  EXPECT_NE(script.find("$q0_1 using 1:4 with points"), std::string::npos);

  // A study stopped early holds the runs it made; each question names
  // the run made last, across the tables.
  std::vector<std::string> last;
  runs = app::run_studies(programs::critbisect, console::DataList(programs::critbisect.method.data), *spec, error,
                          [&](const app::StudyRun& run) {
                            last.push_back(run.value);
                            return last.size() < 4;
                          });
  ASSERT_TRUE(runs.has_value());
  EXPECT_EQ(runs->runs(), 4u);
  std::vector<std::string> made;
  for (const auto& each : runs->tables)
    for (const app::StudyRun& run : each) made.push_back(run.value);
  EXPECT_EQ(last, made);  // asked after each run, the fourth answered no
  ASSERT_EQ(runs->tables.size(), 2u);
  EXPECT_EQ(runs->tables[1].size(), 1u);
}

// Threads share a study's runs, a stretch of the values each: what the
// study shows is the same, byte for byte, for one thread or several (runs
// stopped by faults among them, and a second item's tables).
TEST(Study, TheRunsOnSeveralThreadsShowTheSameAsOnOne) {
  struct Case {
    const app::Program& program;
    std::vector<std::string> vary;
  } cases[] = {
      {programs::critbisect, {"Q=0.01:3:0.01", "M=0,1"}},
      {programs::wsprofile, {"Q[3]=-2:30:0.1"}},
      {programs::pumpjunction, {"D[2]=0.5:3:0.01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vary[0]);
    std::string error;
    std::optional<app::StudySpec> spec = app::parse_studies(c.vary, error);
    ASSERT_TRUE(spec.has_value()) << error;
    std::vector<std::string> shown;
    for (unsigned threads : {1u, 3u, 7u}) {
      spec->threads = threads;
      std::optional<app::StudyRuns> runs =
          app::run_studies(c.program, console::DataList(c.program.method.data), *spec, error);
      ASSERT_TRUE(runs.has_value()) << error;
      app::StudyColumns columns = columns_of(*runs);
      shown.push_back(app::study_summary(c.program, *runs) + app::study_table(c.program, *runs, columns) +
                      app::study_csv(*runs, columns) + app::study_json(c.program, *runs, columns) +
                      app::study_plot(c.program, *runs, columns));
    }
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
  }
  if (::testing::Test::HasFailure()) return;
  // A thread for every 64 runs at most; one where a study is short or one is asked.
  EXPECT_EQ(app::study_threads(1, 100000), 1u);
  EXPECT_EQ(app::study_threads(8, 100), 1u);
  EXPECT_EQ(app::study_threads(8, 300), 4u);
  EXPECT_EQ(app::study_threads(8, 100000), 8u);
  EXPECT_GE(app::study_threads(0, 100000), 1u);
}

}  // namespace
