// The checks of the programs' key results against the accurate answers:
// on the built-in data every row is ok and no run warns; a printed value
// moved just outside its bound is caught and one moved just inside is not,
// through the same check a user's --check runs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/accuracy/checks.h"
#include "tests/support/run.h"

namespace {

TEST(Checks, EveryBuiltInResultIsWithinItsBoundAndNoRunWarns) {
  for (const accuracy::ProgramRows& check : accuracy::all_checks()) {
    SCOPED_TRACE(check.program->name);
    EXPECT_FALSE(check.rows.empty());
    for (const accurate::Row& row : check.rows) {
      SCOPED_TRACE(row.quantity);
      EXPECT_TRUE(row.ok()) << "printed " << row.printed << ", accurate " << row.accurate.value_or(NAN) << ", allowed "
                            << row.allowed << ": " << row.reason;
      EXPECT_GT(row.allowed, 0);
      EXPECT_FALSE(app::check_warning(row).has_value()) << *app::check_warning(row);
    }
    EXPECT_EQ(support::run(*check.program).err, "");
  }
}

// A check row's unit is that of the result it shows, as the program declares
// it; a result declared in either of two units ("m or ft") shows the one its
// data choose. wsprofile's second set is read in feet.
TEST(Checks, EveryRowsUnitIsItsResultsDeclaredUnit) {
  auto either = [](std::string_view declared, const std::string& unit) {
    std::size_t at = declared.find(" or ");
    return declared == unit ||
           (at != std::string_view::npos && (declared.substr(0, at) == unit || declared.substr(at + 4) == unit));
  };
  for (const app::Program* program : programs::all_programs) {
    if (program->check == nullptr) continue;
    SCOPED_TRACE(program->name);
    std::vector<support::Outcome> runs{support::run(*program)};
    if (std::string_view(program->name) == "wsprofile")
      runs.push_back(support::run(*program, {" \"US\",2000.,8.,.8,.012,.0002,800.,6.5"}));
    for (const support::Outcome& run : runs)
      for (const accurate::Row& row : run.rows) {
        SCOPED_TRACE(row.quantity);
        // The results printed as the row shows, in its data set: one of them is its own.
        bool agrees = false;
        for (const accurate::Result& result : run.view.results)
          if (result.group == row.group && result.printed == row.printed)
            for (const console::ResultItem& declared : program->method.results)
              agrees = agrees || (std::string_view(declared.name) == result.name && either(declared.unit, row.unit));
        EXPECT_TRUE(agrees) << "unit " << row.unit;
      }
  }
}

// The record of a run with the printed text of the results printed as
// `printed` in `group` replaced by `text`.
accurate::RunView with_printed(accurate::RunView record, int group, const std::string& printed, const std::string& text) {
  for (accurate::Result& result : record.results)
    if (result.group == group && result.printed == printed) result.printed = text;
  return record;
}

TEST(Checks, APrintedValueMovedJustOutsideItsBoundIsCaught) {
  for (const app::Program* program : programs::all_programs) {
    if (program->check == nullptr) continue;
    SCOPED_TRACE(program->name);
    support::Outcome run = support::run(*program);
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const accurate::Row& row = run.rows[i];
      SCOPED_TRACE(row.quantity);
      ASSERT_TRUE(row.accurate.has_value());
      double side = row.printed_value >= *row.accurate ? 1 : -1;
      // Written in ten significant digits; the result keeps the form it was
      // printed in, and with it the half unit its bound holds.
      char outside[64], inside[64];
      std::snprintf(outside, sizeof outside, "%.10g", *row.accurate + side * row.allowed * 1.001);
      double half = 0;
      for (const accurate::Result& result : run.view.results)
        if (result.group == row.group && result.printed == row.printed) half = result.half_unit();
      std::snprintf(inside, sizeof inside, "%.10g", *row.accurate + side * 0.9 * (row.allowed - half));
      std::vector<accurate::Row> moved_out = program->check(with_printed(run.view, row.group, row.printed, outside));
      std::vector<accurate::Row> moved_in = program->check(with_printed(run.view, row.group, row.printed, inside));
      ASSERT_EQ(moved_out.size(), run.rows.size());
      ASSERT_EQ(moved_in.size(), run.rows.size());
      EXPECT_EQ(moved_out[i].printed, outside);
      EXPECT_FALSE(moved_out[i].ok()) << outside;
      EXPECT_TRUE(moved_in[i].ok()) << inside;
    }
  }
}

TEST(Checks, ShortFreeFormatResultsAreBoundAtTheirSeventhDigit) {
  // "8", "45" and "692" are seven-digit figures with their trailing zeros
  // dropped: each is allowed its single roundings and half a unit of its
  // seventh digit, not half a unit of its last digit shown (0.5).
  struct Case {
    const app::Program* program;
    std::vector<std::string> data;
    std::size_t rows;
    double most;  // every row's bound is below this
  } cases[] = {
      {&programs::newtonroot, {"-64.,0.,1.,0.,1.,3."}, 2, 1e-5},  // X = 8, FX = 0
      {&programs::homologous,
       {"60.,57.5,55.,52.5,50.,47.5,45.,42.5,40.,37.5,35.,32.5,30.,27.5,25.",
        "200.,228.,256.,280.,303.,330.,345.,362.,382.,396.,411.,425.,438.,449.,459.",
        "69.,75.,80.,83.7,86.,87.3,88.,87.4,86.3,84.4,82.,79.,75.,71.,66.5", "45.,345.,3600.,72.,225"},
       4, 1e-3},  // D = 72, N = 225, D = 72, QQ = 345
      {&programs::parabolicarea, {"6320.,10.,348.,692.,1217.,2133.", "6330."}, 2, 1e-3},  // AREA = 692
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program->name);
    support::Outcome run = support::run(*c.program, c.data);
    ASSERT_EQ(run.rows.size(), c.rows);
    for (const accurate::Row& row : run.rows) {
      SCOPED_TRACE(row.quantity + " printed " + row.printed);
      EXPECT_EQ(row.printed.find('.'), std::string::npos);
      EXPECT_GT(row.allowed, 0);
      EXPECT_LT(row.allowed, c.most);
      EXPECT_EQ(row.status, accurate::Status::Ok) << row.reason;
    }
  }
}

TEST(Checks, StatusWeighsTheBoundThenTheTolerance) {
  using accurate::Status;
  struct Case {
    const char* what;
    double printed;
    std::optional<double> accurate;
    double allowed;
    bool comparison;
    const char* reason;
    double tolerance;
    Status status;
  } cases[] = {
      {"within both", 1.005, 1.0, 0.01, false, "", 0.01, Status::Ok},
      {"within its bound, 36 % off", 3.051758e-3, 2.2457573e-3, 3.06e-3, false, "", 0.01, Status::Coarse},
      {"the same at a tolerance of 50 %", 3.051758e-3, 2.2457573e-3, 3.06e-3, false, "", 0.5, Status::Ok},
      {"just outside its bound", 1.0101, 1.0, 0.01, false, "", 0.5, Status::Outside},
      {"no accurate answer", 1.0, std::nullopt, 0, false, "", 0.01, Status::Outside},
      {"an accurate answer of 0 has no relative size", 1e-7, 0.0, 1e-6, false, "", 0.01, Status::Ok},
      {"a comparison far off within its bound", 832.66, 845.84, 13.2, true, "", 0.01, Status::Ok},
      {"a comparison outside its bound", 832.66, 845.84, 13.1, true, "", 0.01, Status::Outside},
      {"a reason showing -inf", 20, 20.0, 1e-3, false, "longer than the -inf s the level takes", 0.01, Status::Outside},
      {"a reason showing nan", 20, 20.0, 1e-3, false, "an error of nan m", 0.01, Status::Outside},
      {"a reason showing INF", 20, 20.0, 1e-3, false, "(INF)", 0.01, Status::Outside},
      {"a reason ending in Infinity", 20, 20.0, 1e-3, false, "the slope is -Infinity", 0.01, Status::Outside},
      {"a reason that starts with -nan(0x8000)", 20, 20.0, 1e-3, false, "-nan(0x8000) m", 0.01, Status::Outside},
      {"words that hold the letters", 20, 20.0, 1e-3, false, "an infinite inflow, financed: Nansen", 0.01,
       Status::Ok},
      {"an infinite accurate answer", 20, HUGE_VAL, HUGE_VAL, false, "", 0.01, Status::Outside},
      {"a bound that is NaN", 20, 20.0, NAN, false, "", 0.01, Status::Outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accurate::Row row;
    row.printed_value = c.printed;
    row.accurate = c.accurate;
    row.allowed = c.allowed;
    row.comparison = c.comparison;
    row.reason = c.reason;
    row.status = accurate::status(row, c.tolerance);
    EXPECT_EQ(row.status, c.status);
    // Every status but ok warns.
    EXPECT_EQ(app::check_warning(row).has_value(), c.status != Status::Ok);
  }
}

TEST(Checks, CoarseAndOutsideRowsShowInTheTableAndWarn) {
  struct Case {
    const char* program;
    const char* args;
    const char* data;
    std::vector<std::string> verdicts;
    const char* warning;  // the start of the first warning after the run ("": none)
  } cases[] = {
      // 14 halvings of [0, 100] allow 3.05e-3 on a depth of 2e-13.
      {"critbisect", "", "1E38,1E38,1E38,1E38", {"COARSE"},
       // (G = 1E38 settles no units.)
       "critbisect: warning: critical depth YCR (consistent units) printed 3.051758E-03, accurate 2.154435e-13, "
       "1.4e+12 % off: "},
      {"critbisect", "--tolerance 1E15", "1E38,1E38,1E38,1E38", {"ok"}, ""},
      // A small channel: 36 % off, within the bisection's bound.
      {"critbisect", "", ".001,3.,1.2,9.8", {"COARSE"},
       "critbisect: warning: critical depth YCR (m) printed 3.051758E-03, accurate 0.002245848, 36 % off: "},
      {"critbisect", "--tolerance 40", ".001,3.,1.2,9.8", {"ok"}, ""},
      {"critbisect", "--tolerance 0.1", "8.,2.,1.2,9.8", {"COARSE"},
       "critbisect: warning: critical depth YCR (m) printed .9613037, accurate 0.9638888, 0.27 % off: "},
      // pi taken as -0: the outlet has no area, so the level stays where it
      // is (warned before the run), and no figure of the check is -inf.
      {"reservoirdrain", "", "4.,.1,.01,1.5,.04,.0001,20!,300!,-0,1.,9.806001,.15", {"ok", "ok"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args + " " + c.data);
    support::Outcome run = support::execute(c.program, std::string("--data - --check ") + c.args, std::string(c.data) + "\n");
    EXPECT_EQ(run.status, 0);
    std::vector<support::CheckLine> rows = support::check_lines(run.out);
    std::vector<std::string> verdicts;
    for (const support::CheckLine& row : rows) verdicts.push_back(row.verdict);
    EXPECT_EQ(verdicts, c.verdicts);
    EXPECT_EQ(run.out.find("inf"), std::string::npos) << run.out;
    std::vector<std::string> err = support::lines_of(run.err);
    std::vector<std::string> after;  // the warnings after the run, on the results
    for (const std::string& line : err)
      if (line.find(" printed ") != std::string::npos) after.push_back(line);
    if (*c.warning == 0) {
      EXPECT_TRUE(after.empty()) << run.err;
    } else {
      ASSERT_EQ(after.size(), c.verdicts.size()) << run.err;
      EXPECT_EQ(after[0].rfind(c.warning, 0), 0u) << after[0];
    }
  }
}

TEST(Checks, ToleranceTakesAPercentage) {
  struct Case {
    const char* args;
    const char* err;
  } cases[] = {
      {"--tolerance x", "critbisect: --tolerance: \"x\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"--tolerance -1", "critbisect: --tolerance needs a percentage, not \"-1\"\n"},
      {"--tolerance=-1", "critbisect: --tolerance: \"-1\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"--tolerance inf", "critbisect: --tolerance: \"inf\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"--tolerance 1%", "critbisect: --tolerance: \"1%\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      // A number as a data file writes one, and nothing else the C library reads.
      {"--tolerance 0x10", "critbisect: --tolerance: \"0x10\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"--tolerance 0x1p4", "critbisect: --tolerance: \"0x1p4\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"'--tolerance= 5'", "critbisect: --tolerance: \" 5\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"--tolerance nan", "critbisect: --tolerance: \"nan\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"--tolerance 1e-400", "critbisect: --tolerance: \"1e-400\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"--tolerance 1E999", "critbisect: --tolerance: \"1E999\": a percentage is wanted, a number 0 or more (1 for 1 %)\n"},
      {"--tolerance", "critbisect: --tolerance needs a percentage\n"},
      {"--tolerance 1 --tolerance 2", "critbisect: --tolerance given twice, \"1\" and \"2\": give it once\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    support::Outcome run = support::execute("critbisect", c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace

// A check stopped by its limit of work says so: under a limit that ends it
// part way, every row is the one the check gives without the limit or has no
// accurate answer and names the limit, never a reason that blames the data.
TEST(Checks, ACheckStoppedByItsLimitOfWorkSaysSo) {
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    const accurate::RunView record = support::run(*program).view;
    const std::vector<accurate::Row> whole = accurate::run_check(program->check, record, app::kTolerance);
    for (long limit = 1; limit <= 1'000'000; limit *= 3) {
      SCOPED_TRACE(limit);
      std::vector<accurate::Row> rows;
      {
        accurate::WorkLimit stop(limit);
        rows = accurate::run_check(program->check, record, app::kTolerance);
      }
      for (const accurate::Row& row : rows) {
        SCOPED_TRACE(row.quantity);
        auto same = std::find_if(whole.begin(), whole.end(), [&](const accurate::Row& w) {
          return w.quantity == row.quantity && w.group == row.group && w.accurate == row.accurate &&
                 w.allowed == row.allowed && w.reason == row.reason;
        });
        if (same != whole.end()) continue;
        EXPECT_FALSE(row.accurate.has_value()) << *row.accurate << ": " << row.reason;
        EXPECT_NE(row.reason.find("function values"), std::string::npos) << row.reason;
      }
    }
  }
}
