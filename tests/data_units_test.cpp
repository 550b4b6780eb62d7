// Numbers in a data file given with their units: a run on them is the run
// on the same data converted by hand, and a unit that cannot be taken is
// refused before the run, with nothing run and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/study.h"
#include "tests/support/run.h"

namespace {

TEST(DataUnits, MixedUnitsRunAsTheDataConvertedByHand) {
  struct Case {
    const char* program;
    std::string given, by_hand;
  } cases[] = {
      // Metric, settled by G; counted records.
      {"pumpjunction",
       "4,9.806 m/s^2,1 cSt,20,8000 L/s\n100.,-.2,-.03,-.007\n0 m,10 km,4500mm,0.06 mm\n12.,2000.,2.,.00005\n"
       "18.,2500 m,2.5,.00008\n23.,1800.,220 cm,.00005\n25.,2000.,2.3,.00009\n",
       "4,9.806,1E-6,20,8.\n100.,-.2,-.03,-.007\n.0,10000.,4.5,.00006\n12.,2000.,2.,.00005\n"
       "18.,2500.,2.5,.00008\n23.,1800.,2.2,.00005\n25.,2000.,2.3,.00009\n"},
      // Feet, settled by G given in its own unit.
      {"minorlosses", "24 in,2e-5 ft^2/s,0.0048 in,20000 ft,1440 in,14.,32.2 ft/s^2,3.1416,.022\n",
       "2.,.00002,.0004,20000.,120.,14.,32.2,3.1416,.022\n"},
      // Type marks, as the built-in data write them, before a unit.
      {"reservoirdrain", "4 m^2,.1,.01,1.5,.04,.0001,2000! cm,5#min,3.1416,1 s,9.806001,150 mm\n",
       "4.,.1,.01,1.5,.04,.0001,20!,300!,3.1416,1.,9.806001,.15\n"},
      // Data sets each settled by their UNIT text.
      {"wsprofile",
       "\"SI\",0.2 km,2500 mm,.8,.012,.025,25000 L/s,0 m\n\"SI\",600 m,250 cm,.8,.012,.0002,25 m^3/s,907 mm\n"
       "\"SI\",600.,2.5,.8,.012,.0002,25.,2.\n",
       "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n\"SI\",600.,2.5,.8,.012,.0002,25.,.907\n"
       "\"SI\",600.,2.5,.8,.012,.0002,25.,2.\n"},
  };
  for (const Case& c : cases) {
    for (const char* args : {"--data - --check", "--data - --csv -", "--data - --json -"}) {
      SCOPED_TRACE(std::string(c.program) + " " + args);
      support::Outcome given = support::execute(c.program, args, c.given);
      support::Outcome by_hand = support::execute(c.program, args, c.by_hand);
      EXPECT_EQ(given.status, 0) << given.err;
      EXPECT_EQ(given.out, by_hand.out);
      EXPECT_EQ(given.err, by_hand.err);
    }
  }
  // --print-data writes the converted values, each as written in its line's comment.
  support::Outcome printed = support::execute("minorlosses", "--data - --print-data", cases[1].given);
  EXPECT_EQ(support::lines_of(printed.out).at(1),
            "2,0.00002,0.0004,20000,120,14.,32.2,3.1416,.022  # D = 24 in, NU = 2e-5 ft^2/s, EPS = 0.0048 in, "
            "L = 20000 ft, HF = 1440 in, G = 32.2 ft/s^2");
}

TEST(DataUnits, AUnitThatCannotBeTakenIsRefusedWithNothingRunOrWritten) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(SUITE_TEST_TMP) / "data-units";
  fs::create_directories(dir);
  const fs::path csv = dir / "refused.csv";
  struct Case {
    const char* program;
    std::string data;
    std::string said;  // after "NAME: in standard input line "
  } cases[] = {
      {"critbisect", "8 m3/ss,2,1.2,9.8\n",
       "1, item 1: Q: \"m3/ss\" is not a unit; a discharge is wanted, such as m^3/s, L/s, ft^3/s or gal/min"},
      {"critbisect", "8 kg,2,1.2,9.8\n",
       "1, item 1: Q: \"kg\" is a mass; a discharge is wanted, such as m^3/s, L/s, ft^3/s or gal/min"},
      {"critbisect", "8,2 m/s,1.2,9.8\n",
       "1, item 2: B: \"m/s\" is a velocity; a length is wanted, such as m, mm, cm, km, ft, in or yd"},
      {"critbisect", "8,2,1.2 m,9.8\n", "1, item 3: M: takes no unit: its unit is \"horizontal per vertical\""},
      {"critbisect", "8 m^3/s,2,1.2,5\n",
       "1, item 1: Q: takes no unit: the data settle no unit system (consistent units), as G = 5 settles none (G "
       "settles the units: 9.7 to 9.9 metric, 32.0 to 32.3 feet, otherwise consistent units)"},
      // The decimal comma that made G settle none, which the run would have warned of.
      {"critbisect", "8,2 m,1.2,9,81\n",
       "1, item 2: B: takes no unit: the data settle no unit system (consistent units), as G = 9 settles none (G "
       "settles the units: 9.7 to 9.9 metric, 32.0 to 32.3 feet, otherwise consistent units); a decimal comma? 9,81 "
       "(standard input line 1, items 4 and 5) is read as G = 9, then 81 left over"},
      {"critbisect", "8,2,1.2,32.2 m/s^2\n",
       "1, item 4: G: \"32.2 m/s^2\" does not settle the units it is given in (G settles the units: 9.7 to 9.9 "
       "metric, 32.0 to 32.3 feet, otherwise consistent units)"},
      {"critbisect", "1e40 m^3/s,2,1.2,9.8\n", "1, item 1: Q: \"1e40 m^3/s\" is too large for a number of the program"},
      // Past a double's range, before or after the conversion.
      {"critbisect", "8,1e400 mm,1.2,9.8\n", "1, item 2: B: \"1e400 mm\" is too large for a number of the program"},
      {"critbisect", "8,-1e308 km,1.2,9.8\n", "1, item 2: B: \"-1e308 km\" is too large for a number of the program"},
      // The data end before the item that settles the units, which the unit wants.
      {"critbisect", "8 m^3/s,2,1.2\n", "1, item 1: Q: takes no unit here: the data end before G, which settles the units"},
      {"pumpjunction", "4 m,9.806,1E-6,20,8.\n", "1, item 1: N: takes no unit: it is a whole number"},
      {"wsprofile", "\"SI\",200.,2.5,.8,.012 m,.025,25.,.0\n", "1, item 5: RN of set 1: takes no unit: it is a pure number"},
      {"minorlosses", "2.,.00002,.0004,20000.,120.,14 m,32.2,3.1416,.022\n",
       "1, item 6: K: takes no unit: it is a pure number"},
      // A discharge per unit width, not the kinematic viscosity of the same dimensions.
      {"regulafalsi", "3.,2.,4 kg,9.806,29.,1E-4\n",
       "1, item 3: Q2: \"kg\" is a mass; a discharge per unit width is wanted, such as m^3/s/m, L/s/m or ft^3/s/ft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    fs::remove(csv);
    support::Outcome r = support::execute(c.program, "--data - --check --csv '" + csv.string() + "'", c.data);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(c.program) + ": in standard input line " + c.said + "\n");
    EXPECT_FALSE(fs::exists(csv));
  }
  // The unit system that cannot be loaded: one line, as a data error; data
  // without units never load it.
  const std::string env = "UDUNITS2_XML_PATH=/nonexistent/udunits2.xml";
  support::Outcome unloaded = support::execute("critbisect", "--data -", "8 m^3/s,2,1.2,9.8\n", env);
  EXPECT_EQ(unloaded.status, 1);
  EXPECT_EQ(unloaded.err,
            "critbisect: in standard input line 1, item 1: Q: the units library could not load its unit system "
            "(/nonexistent/udunits2.xml): it cannot be opened\n");
  EXPECT_EQ(support::execute("critbisect", "--data -", "8,2,1.2,9.8\n", env).status, 0);
}

// In process, as the server and the Python module run: a data file's run
// and a study convert the units as the command line does.
TEST(DataUnits, RunsAndStudiesInProcessConvertTheUnitsToo) {
  const app::Program& program = programs::critbisect;
  const std::string given = "8000 L/s,200 cm,1.2,9.8 m/s^2\n", by_hand = "8.,2.,1.2,9.8\n";
  app::RunOutcome run = app::run_once(program, console::data_file(given, "c.dat"), {.from_file = true});
  EXPECT_EQ(run.status, 0) << run.fault;
  EXPECT_EQ(run.view.results.at(0).printed, support::run(program).view.results.at(0).printed);
  std::ostringstream said;
  app::RunOutcome bad = app::run_once(program, console::data_file("8 kg,2,1.2,9.8\n", "c.dat"),
                                      {.from_file = true, .said = &said});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.fault_name, "refused");
  EXPECT_TRUE(bad.recording.items.empty());
  const std::string kg =
      "in c.dat line 1, item 1: Q: \"kg\" is a mass; a discharge is wanted, such as m^3/s, L/s, ft^3/s or gal/min";
  EXPECT_EQ(said.str(), "critbisect: " + kg + "\n");

  std::string error;
  std::optional<app::StudySpec> spec = app::parse_studies(std::vector<std::string>{"B=1:3:1"}, error);
  ASSERT_TRUE(spec) << error;
  auto table = [&](const std::string& text) {
    std::optional<app::StudyRuns> runs = app::run_studies(program, console::data_file(text, "c.dat"), *spec, error);
    std::optional<app::StudyColumns> columns = runs ? app::study_columns(*runs, error) : std::nullopt;
    return columns ? app::study_table(program, *runs, *columns) : error;
  };
  EXPECT_EQ(table(given), table(by_hand));
  EXPECT_EQ(table("8 kg,2,1.2,9.8\n"), kg);

  // A study of the item that settles the units: each run's numbers given
  // with their units are in the system its value settles, as in the run
  // on the data with that value (at 32.2, Q and B in feet).
  std::optional<app::StudySpec> g = app::parse_studies(std::vector<std::string>{"G=9.8,32.2"}, error);
  ASSERT_TRUE(g) << error;
  std::optional<app::StudyRuns> runs = app::run_studies(program, console::data_file(given, "c.dat"), *g, error);
  ASSERT_TRUE(runs) << error;
  for (const app::StudyRun& made : runs->tables.at(0)) {
    SCOPED_TRACE("G = " + made.value);
    std::string data = given.substr(0, given.rfind(',') + 1) + made.value + "\n";
    app::RunOutcome alone = app::run_once(program, console::data_file(data, "c.dat"), {.from_file = true});
    ASSERT_EQ(alone.status, 0) << alone.fault;
    EXPECT_EQ(made.rows.at(0).printed, alone.rows.at(0).printed);
  }
  // A value of the wrong kind is that, before any unit.
  std::optional<app::StudySpec> texts = app::parse_studies(std::vector<std::string>{"G=a"}, error);
  ASSERT_TRUE(texts);
  EXPECT_FALSE(app::run_studies(program, console::data_file(given, "c.dat"), *texts, error));
  EXPECT_EQ(error, "--vary: \"G=a\": \"a\" is not a number, and G (gravitational acceleration) is read as a number");
  // A value that settles no system leaves the numbers with units in none.
  std::optional<app::StudySpec> unsettled = app::parse_studies(std::vector<std::string>{"G=9.8,5"}, error);
  ASSERT_TRUE(unsettled);
  EXPECT_FALSE(app::run_studies(program, console::data_file(given, "c.dat"), *unsettled, error));
  EXPECT_EQ(error,
            "--vary: \"G=9.8,5\": with G = 5: in c.dat line 1, item 1: Q: takes no unit: the data settle no unit "
            "system (consistent units), as G = 5 settles none (G settles the units: 9.7 to 9.9 metric, 32.0 to 32.3 "
            "feet, otherwise consistent units)");
}

}  // namespace
