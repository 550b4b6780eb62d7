// A run through the server is the command line's run: the same report and
// check table, the same messages, status and exports, for every program on
// its built-in data and on its printed data, and on data that stop a run.
#include "serve/serve.h"
#include "serve/tests/cli.h"
#include "tests/support/data.h"

namespace {

serve::RunAnswer run_fixed(const app::Program& program, const std::optional<std::string>& data) {
  serve::RunRequest request;
  request.program = &program;
  request.data = data;
  request.source = "in";
  request.check = true;
  request.clock = support::fixed_clock;
  return serve::run_once(request);
}

void expect_same(const serve::RunAnswer& server, const serve_test::Command& cli, bool picture) {
  EXPECT_TRUE(serve_test::same_report(server.report + server.check_table, cli))
      << "server:\n" << server.report + server.check_table << "\ncommand line:\n" << cli.out;
  EXPECT_EQ(server.err, cli.err);
  EXPECT_EQ(server.status, cli.status);
  EXPECT_EQ(server.export_text("csv").value_or("none"), cli.csv);
  EXPECT_EQ(server.export_text("json").value_or("none"), cli.json);
  if (picture) {
    EXPECT_EQ(server.export_text("picture").value_or("none"), cli.picture);
  }
}

TEST(ServeRun, IsTheCommandLinesRunOnEveryProgramsDataAndItsPrintedData) {
  for (const app::Program* program : programs::all_programs) {
    for (bool printed : {false, true}) {
      SCOPED_TRACE(std::string(program->name) + (printed ? " on its printed data" : " on its built-in data"));
      std::optional<std::string> data;
      if (printed) data = app::print_data_text(*program);
      serve::RunAnswer server = run_fixed(*program, data);
      EXPECT_EQ(server.status, 0);
      EXPECT_TRUE(server.warnings.empty());
      EXPECT_EQ(server.fault, "");
      EXPECT_EQ(server.data_file, app::print_data_text(*program));
      expect_same(server, serve_test::command(program->name, data, !printed), !printed);
    }
  }
}

TEST(ServeRun, StopsAndWarnsAsTheCommandLineDoes) {
  struct Case {
    const app::Program& program;
    std::string data;
    int status;
    const char* fault;  // the error line, "" for a run that ends normally
  } cases[] = {
      {programs::critbisect, "8.,2.,\"x\",9.8\n", 1,
       "critbisect: Syntax error in in line 1, item 3: \"x\" is a quoted text where a number is expected (reading M)"},
      {programs::critbisect, "8.,2.,1.2\n", 1, "critbisect: Out of DATA (reading G, line 1); the data are one item short"},
      {programs::critbisect, "8.,2.,1.2,9.8,5  # one item too many\n", 0, ""},
      {programs::critbisect, "8.,-2.,1.2,9.8\n", 0, ""},
      {programs::wsprofile, "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n\"SI\",600.,2.5,.8,.012,.0002,25.,\"x\n", 1,
       "wsprofile: Syntax error in in line 2, item 8: text without its closing quote (reading UNIT of set 2)"},
      {programs::pumpjunction, "4,9.806,1E-6,20,8.\n", 1, "pumpjunction: Out of DATA (reading A0, line 1)"},
      {programs::newtonroot, "\xef\xbb\xbf" "10.,1.,-.5,1.,1.5708,.95\r\n", 0, ""},
      // Numbers with their units, converted as the command line converts
      // them (a set in feet beside one in metres), and the units it refuses,
      // before anything is run.
      {programs::critbisect, "8000 L/s,200cm,1.2,9.8\n", 0, ""},
      {programs::wsprofile, "\"SI\",200 m,2.5,.8,.012,.025,25000 L/s,.0\n\"US\",600.,2.5,.8,.012,.0002,25 m^3/s,.907\n", 0, ""},
      {programs::critbisect, "8 kg,2.,1.2,9.8\n", 1,
       "critbisect: in in line 1, item 1: Q: \"kg\" is a mass; a discharge is wanted, such as m^3/s, L/s, ft^3/s or gal/min"},
      {programs::critbisect, "8 kgg,2.,1.2,9.8\n", 1,
       "critbisect: in in line 1, item 1: Q: \"kgg\" is not a unit; a discharge is wanted, such as m^3/s, L/s, ft^3/s or "
       "gal/min"},
      {programs::critbisect, "8.,2.,1.2 m,9.8\n", 1,
       "critbisect: in in line 1, item 3: M: takes no unit: its unit is \"horizontal per vertical\""},
      {programs::critbisect, "8 L/s,2.,1.2,9.5\n", 1,
       "critbisect: in in line 1, item 1: Q: takes no unit: the data settle no unit system (consistent units), as G = "
       "9.5 settles none (G settles the units: 9.7 to 9.9 metric, 32.0 to 32.3 feet, otherwise consistent units)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + " on " + c.data);
    serve::RunAnswer server = run_fixed(c.program, c.data);
    EXPECT_EQ(server.status, c.status);
    EXPECT_EQ(server.fault, c.fault);
    expect_same(server, serve_test::command(c.program.name, c.data, true), true);
    // A unit refused: nothing run, nothing exported.
    if (server.fault.find(" takes no unit") != std::string::npos || server.fault.find(" is wanted, such as ") != std::string::npos) {
      EXPECT_EQ(server.report, "");
      for (const std::optional<std::string>& made : server.exports) EXPECT_FALSE(made);
    }
  }
  // Converted, the data run as the same data converted by hand.
  EXPECT_EQ(run_fixed(programs::critbisect, "8000 L/s,200cm,1.2,9.8\n").report,
            run_fixed(programs::critbisect, "8,2,1.2,9.8\n").report);
}

TEST(ServeRun, ANoteAndAWarningStandApartFromTheFault) {
  serve::RunAnswer left = run_fixed(programs::critbisect, "8.,2.,1.2,9.8,5\n");
  ASSERT_EQ(left.notes.size(), 1u);
  EXPECT_EQ(left.notes[0], "1 data item was not read: \"5\" (in line 1, item 5)");
  EXPECT_TRUE(left.warnings.empty());
  serve::RunAnswer warned = run_fixed(programs::critbisect, "8.,-2.,1.2,9.8\n");
  ASSERT_FALSE(warned.warnings.empty());
  EXPECT_EQ(warned.warnings[0].rfind("B = -2", 0), 0u) << warned.warnings[0];
  // Data that hold no set: the note the command line writes, that none was read.
  serve::RunAnswer none = run_fixed(programs::wsprofile, "# no set\n");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.notes, std::vector<std::string>{"no data set was read"});
  EXPECT_EQ(none.err, serve_test::command("wsprofile", "# no set\n", false).err);
}

// A run that would print without end is stopped at its report's budget,
// with a line that says why, and what it printed up to there kept.
TEST(ServeRun, ARunPastItsReportBudgetStopsWithAMessage) {
  serve::RunRequest request;
  request.program = &programs::wsprofile;
  std::string sets;
  // Enough sets to print more than the budget below.
  for (int k = 0; k < 40; ++k) sets += "\"SI\",600.,2.5,.8,.012,.0002,25.,2.\n";
  request.data = sets;
  request.clock = support::fixed_clock;
  serve::RunBudget budget;
  budget.report = 10'000;
  serve::RunAnswer stopped = serve::run_once(request, budget);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.fault,
            "wsprofile: Work budget spent (the report passed 0.00953674 MiB, the most a run here may print; the "
            "command line prints it all)");
  EXPECT_EQ(stopped.report.size(), budget.report);
  EXPECT_EQ(stopped.report, serve::run_once(request).report.substr(0, budget.report));
  EXPECT_EQ(stopped.err, stopped.fault + "\n");
  // What it recorded up to there is exported, as a stopped run's is.
  ASSERT_TRUE(stopped.export_text("json").has_value());
  EXPECT_NE(stopped.export_text("json")->find("\"complete\": false"), std::string::npos);
}

TEST(ServeRun, ARunThatRecordsTooManyRowsGetsNoExports) {
  serve::RunRequest request;
  request.program = &programs::critbisect;
  request.clock = support::fixed_clock;
  serve::RunBudget budget;
  budget.rows = 13;  // critbisect records 14 passes
  serve::RunAnswer run = serve::run_once(request, budget);
  EXPECT_EQ(run.status, 0);
  for (const std::optional<std::string>& made : run.exports) EXPECT_FALSE(made);
  EXPECT_EQ(run.exports_note, "the run recorded more than 13 rows: its exports are not made here (the command line writes them)");
}

}  // namespace
