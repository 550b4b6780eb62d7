// Results in the units asked for (--units SI|US): for every program whose
// data settle a unit system, its built-in data run in the other system
// keep their report byte for byte, while the check's rows, the CSV, the
// JSON and the picture's script are in the asked units, each value the
// data's times a factor written here from the exact definitions (0.3048 m
// a foot, 0.45359237 kg a pound, standard gravity 9.80665 m/s^2). Data
// that settle no system, and a program whose units no data settle, are
// refused before anything runs; the data's own system changes nothing.
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run_once.h"
#include "app/units_shown.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;
using console::UnitSystem;

constexpr double kFoot = 0.3048, kPound = 0.45359237, kGravity = 9.80665;
constexpr double kPoundForce = kPound * kGravity, kSlug = kPoundForce / kFoot;

// A metric unit as the programs write it, its feet form, and the feet value
// of one metric unit.
struct Factor {
  const char* metric;
  const char* feet;
  double to_feet;
};
const Factor kFactors[] = {
    {"m", "ft", 1 / kFoot},
    {"m^2", "ft^2", 1 / (kFoot * kFoot)},
    {"m^3", "ft^3", 1 / (kFoot * kFoot * kFoot)},
    {"m/s", "ft/s", 1 / kFoot},
    {"m/s^2", "ft/s^2", 1 / kFoot},
    {"m^0.5", "ft^0.5", 1 / std::sqrt(kFoot)},
    {"m^2/s", "ft^2/s", 1 / (kFoot * kFoot)},
    {"m^7/s^2", "ft^7/s^2", std::pow(kFoot, -7)},
    {"m^3/s", "ft^3/s", 1 / (kFoot * kFoot * kFoot)},
    {"m^3/s per m", "ft^3/s per ft", 1 / (kFoot * kFoot)},
    {"m^2 per m", "ft^2 per ft", 1 / kFoot},
    {"m^2 per m^2", "ft^2 per ft^2", 1},
    {"s/m^2", "s/ft^2", kFoot * kFoot},
    {"s^2/m^5", "s^2/ft^5", std::pow(kFoot, 5)},
    {"s^3/m^8", "s^3/ft^8", std::pow(kFoot, 8)},
    {"N", "lb", 1 / kPoundForce},
    {"N m", "ft-lb", 1 / (kPoundForce * kFoot)},
    {"N m/rad", "ft-lb/rad", 1 / (kPoundForce * kFoot)},
    {"kW", "1000 ft-lb/s", 1 / (kPoundForce * kFoot)},
    {"N/m^3", "lb/ft^3", kFoot * kFoot * kFoot / kPoundForce},
    {"kg/m^3", "slug/ft^3", kFoot * kFoot * kFoot / kSlug},
    // The programs' pressure is a force per area over 144 (psi from lb/ft^2).
    {"Pa/144", "psi", kFoot * kFoot / kPoundForce},
};

// The factor from a unit of `from`'s system into the other's, and that
// unit's form there; nullptr where the unit is not in the table.
const Factor* factor_of(const std::string& unit, UnitSystem from, double& factor, std::string& other) {
  for (const Factor& f : kFactors) {
    if (from == UnitSystem::Metric && unit == f.metric) {
      factor = f.to_feet;
      other = f.feet;
      return &f;
    }
    if (from == UnitSystem::Feet && unit == f.feet) {
      factor = 1 / f.to_feet;
      other = f.metric;
      return &f;
    }
  }
  return nullptr;
}

// `shown` is `given` times `factor`, to `within` of its size.
::testing::AssertionResult scaled(double given, double shown, double factor, double within) {
  if (std::fabs(shown - given * factor) <= within * std::fabs(given * factor) + 1e-300) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shown << " is not " << given << " times " << factor;
}

struct ShownRun {
  std::string report;
  app::RunOutcome outcome;
};

ShownRun run(const app::Program& program, std::optional<UnitSystem> units) {
  std::ostringstream report;
  ShownRun made;
  made.outcome = app::run_once(program, console::DataList(program.method.data),
                               {.report = &report, .clock = support::fixed_clock, .record_rows = true, .units = units});
  made.report = report.str();
  return made;
}

// A CSV's lines, without their CRLF ends.
std::vector<std::string> csv_lines(const std::string& text) {
  std::vector<std::string> lines = support::lines_of(text);
  for (std::string& line : lines)
    if (line.ends_with('\r')) line.pop_back();
  return lines;
}

// Each "(UNIT)" of a script, as its labels write a unit.
std::vector<std::string> bracketed(const std::string& script) {
  std::vector<std::string> units;
  for (std::size_t at = script.find('('); at != std::string::npos; at = script.find('(', at + 1)) {
    std::size_t end = script.find(')', at);
    if (end != std::string::npos && end - at < 20) units.push_back(script.substr(at + 1, end - at - 1));
  }
  return units;
}

// A script's line that starts with `start`, or "".
std::string line_of(const std::string& script, const std::string& start) {
  std::size_t at = script.starts_with(start) ? 0 : script.find("\n" + start);
  if (at == std::string::npos) return "";
  if (at > 0) ++at;
  return script.substr(at, script.find('\n', at) - at);
}

TEST(UnitsOut, EveryProgramThatSettlesItsUnitsShowsItsResultsInTheOtherSystem) {
  int programs = 0;
  for (const app::Program* program : programs::all_programs) {
    if (!app::settles_units(*program)) continue;
    SCOPED_TRACE(program->name);
    ++programs;
    const ShownRun plain = run(*program, std::nullopt);
    ASSERT_EQ(plain.outcome.status, 0);
    // The run's system, or its first data set's (the built-in sets are alike).
    const record::UnitSystems& systems = plain.outcome.recording.units;
    const UnitSystem data = systems.of(systems.by_set.size() > 1 ? 1 : 0);
    ASSERT_TRUE(data == UnitSystem::Metric || data == UnitSystem::Feet);
    const UnitSystem asked = data == UnitSystem::Metric ? UnitSystem::Feet : UnitSystem::Metric;
    const ShownRun shown = run(*program, asked);
    EXPECT_EQ(shown.report, plain.report) << "the report stays in the data's units";

    // The check: each row's unit in the asked system, its figures times the factor, its status kept.
    ASSERT_EQ(shown.outcome.rows.size(), plain.outcome.rows.size());
    for (std::size_t k = 0; k < plain.outcome.rows.size(); ++k) {
      const accurate::Row &given = plain.outcome.rows[k], &row = shown.outcome.rows[k];
      SCOPED_TRACE(given.quantity + " (" + given.unit + ")");
      double factor = 1;
      std::string other = given.unit;
      const bool known = factor_of(given.unit, data, factor, other) != nullptr;
      EXPECT_EQ(row.unit, other) << (known ? "" : "a unit of two forms without a factor here: add it");
      EXPECT_TRUE(scaled(given.printed_value, row.printed_value, factor, 1e-12));
      EXPECT_TRUE(scaled(std::strtod(given.printed.c_str() + (given.printed[0] == '%'), nullptr),
                         std::strtod(row.printed.c_str() + (row.printed[0] == '%'), nullptr), factor, 1e-6))
          << row.printed;
      ASSERT_EQ(row.accurate.has_value(), given.accurate.has_value());
      if (given.accurate) {
        EXPECT_TRUE(scaled(*given.accurate, *row.accurate, factor, 1e-12));
      }
      EXPECT_TRUE(scaled(given.allowed, row.allowed, factor, 1e-12));
      EXPECT_EQ(row.status, given.status);
      EXPECT_EQ(row.reason, given.reason);
    }

    // The CSV of the main series: its heads in the asked units, each value
    // the single nearest the data's times the factor.
    const record::Recording& recording = plain.outcome.recording;
    std::vector<std::string> csv = csv_lines(app::csv_text(*program, recording, {}, asked));
    std::vector<std::string> given_csv = csv_lines(app::csv_text(*program, recording));
    ASSERT_EQ(csv.size(), given_csv.size());
    const console::Series* series = app::find_series(*program, "");
    std::vector<double> factors;
    if (series != nullptr) {
      std::string heads;
      for (const console::Column& column : series->columns) {
        double factor = 1;
        std::string unit = console::unit_in(column.unit, data), other = unit;
        factor_of(unit, data, factor, other);
        factors.push_back(factor);
        heads += (heads.empty() ? "" : ",") + std::string(column.name) + (unit.empty() ? "" : " (" + other + ")");
      }
      if (recording.last_row_set() > 1) {
        heads = "set," + heads;
        factors.insert(factors.begin(), 1);
      }
      EXPECT_EQ(csv.at(0), heads);
    }
    for (std::size_t line = 1; line < csv.size() && line < 40; ++line) {
      std::vector<double> values = support::numbers_in(csv[line]), given_values = support::numbers_in(given_csv[line]);
      ASSERT_EQ(values.size(), given_values.size()) << csv[line];
      for (std::size_t k = 0; k < values.size() && k < factors.size(); ++k)
        EXPECT_TRUE(scaled(given_values[k], values[k], factors[k], 2e-7)) << csv[line];
    }

    // The JSON: which units, and each data item's value and unit in them.
    nlohmann::json json = nlohmann::json::parse(app::json_text(*program, recording, asked));
    EXPECT_EQ(json["units"], asked == UnitSystem::Feet ? "US" : "SI");
    EXPECT_FALSE(nlohmann::json::parse(app::json_text(*program, recording)).contains("units"));
    nlohmann::json given_json = nlohmann::json::parse(app::json_text(*program, recording));
    for (std::size_t k = 0; k < json["data"].size(); ++k) {
      const nlohmann::json &item = json["data"][k], &given = given_json["data"][k];
      if (!given.contains("value")) continue;
      double factor = 1;
      std::string other = given["unit"];
      factor_of(given["unit"], data, factor, other);
      EXPECT_EQ(item["unit"], other) << item;
      EXPECT_TRUE(scaled(given["value"].get<double>(), item["value"].get<double>(), factor, 2e-7)) << item;
    }

    // The picture: every unit its labels name in brackets in the asked system.
    if (program->plot == nullptr) continue;
    std::string why;
    std::optional<std::string> script = app::picture_script(*program, recording, plain.outcome.view, why, asked);
    std::optional<std::string> given_script = app::picture_script(*program, recording, plain.outcome.view, why);
    ASSERT_TRUE(script && given_script) << why;
    std::vector<std::string> units = bracketed(*script), given_units = bracketed(*given_script);
    ASSERT_EQ(units.size(), given_units.size());
    for (std::size_t k = 0; k < units.size(); ++k) {
      double factor = 1;
      std::string other = given_units[k];
      if (factor_of(given_units[k], data, factor, other) != nullptr) {
        EXPECT_EQ(units[k], other);
      }
    }
    // Its axes' ranges: the data's picture's times its axis's factor, where
    // the axis names one unit, so that the picture is the same one.
    for (const char* axis : {"x", "y", "y2"}) {
      std::vector<std::string> label = bracketed(line_of(*given_script, std::string("set ") + axis + "label "));
      std::vector<double> range = support::numbers_in(line_of(*script, std::string("set ") + axis + "range ")),
                          given_range = support::numbers_in(line_of(*given_script, std::string("set ") + axis + "range "));
      // A range of two numbers ("[0:4.2*YC]" is not).
      const std::string written = line_of(*given_script, std::string("set ") + axis + "range ");
      if (label.size() != 1 || given_range.size() != 2 ||
          written.find_first_not_of("0123456789.eE+-:[] ", written.find('[')) != std::string::npos)
        continue;
      SCOPED_TRACE(std::string(axis) + " axis in " + label[0]);
      double factor = 1;
      std::string other = label[0];
      factor_of(label[0], data, factor, other);
      ASSERT_EQ(range.size(), 2u);
      for (std::size_t k = 0; k < 2; ++k) EXPECT_TRUE(scaled(given_range[k], range[k], factor, 1e-6));
    }
  }
  EXPECT_GE(programs, 12);
}

// A datablock's first line's values ("$passes << EOD" then "1 50 1").
std::vector<double> first_line_of(const std::string& script, const std::string& block) {
  std::size_t at = script.find(block + " << EOD\n");
  if (at == std::string::npos) return {};
  at = script.find('\n', at) + 1;
  return support::numbers_in(script.substr(at, script.find('\n', at) - at));
}

TEST(UnitsOut, APicturesDataAreInTheAskedUnits) {
  struct Case {
    const app::Program& program;
    UnitSystem asked;
    const char* block;
    std::size_t column;
    double factor;
    const char* label;
  } cases[] = {
      // The bisection's first depth, 50 m, in feet; the depth axis in feet.
      {programs::critbisect, UnitSystem::Feet, "$passes", 1, 1 / kFoot, "set xlabel 'depth Y (ft)'"},
      // The total discharge at the first head loss the bisection tries, in cubic metres a second.
      {programs::parallelpipes, UnitSystem::Metric, "$bisection", 2, kFoot * kFoot * kFoot, "(m^3/s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name);
    const ShownRun plain = run(c.program, std::nullopt);
    std::string why;
    std::optional<std::string> script =
        app::picture_script(c.program, plain.outcome.recording, plain.outcome.view, why, c.asked);
    std::optional<std::string> given = app::picture_script(c.program, plain.outcome.recording, plain.outcome.view, why);
    ASSERT_TRUE(script && given) << why;
    std::vector<double> shown = first_line_of(*script, c.block), data = first_line_of(*given, c.block);
    ASSERT_GT(shown.size(), c.column) << *script;
    ASSERT_EQ(shown.size(), data.size());
    EXPECT_TRUE(scaled(data[c.column], shown[c.column], c.factor, 2e-7));
    EXPECT_NE(script->find(c.label), std::string::npos) << *script;
  }
}

TEST(UnitsOut, DataThatSettleNoSystemAreRefusedBeforeAnythingRuns) {
  const fs::path dir = fs::path(SUITE_TEST_TMP) / "units-refused";
  fs::create_directories(dir);
  const std::string csv = (dir / "out.csv").string();
  struct Case {
    const char* program;
    std::string args;
    std::string input;
    const char* message;  // the start of its one line
  } cases[] = {
      {"critbisect", "--data - --units US --check --csv " + csv, "8,2,1.2,9.5\n",
       "critbisect: --units US: G = 9.5 settles no unit system"},
      {"gatemoment", "--data - --units SI --csv " + csv, ".5,.65,1000.,.5,50.,3\n",
       "gatemoment: --units SI: GAM = 1000. settles no unit system"},
      {"critbisect", "--vary G=9.81,9.5 --units US --csv " + csv, "", "critbisect: --units US: G = 9.5 settles no unit system"},
      {"sleeveloss", "--units SI --csv " + csv, "", "sleeveloss: --units SI: sleeveloss has units of its own"},
      // A block of the table for each B would give one B for runs in feet and in metres.
      {"critbisect", "--vary G=9.8,32.2 --vary B=1,2 --units US --csv " + csv, "",
       "critbisect: --units US: the values of B (m or ft) are each in the system its run's G settles, which is not "
       "the same in every run: vary G second (--vary B=... --vary G=...)"},
      {"critbisect", "--units us", "", "critbisect: --units: \"us\": SI or US is wanted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    support::Outcome run = support::execute(c.program, c.args, c.input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(csv));
  }
}

TEST(UnitsOut, TheDatasOwnSystemChangesNothing) {
  // critbisect's data are metric, minorlosses' feet.
  for (const auto& [program, system] : {std::pair{"critbisect", "SI"}, std::pair{"minorlosses", "US"}}) {
    SCOPED_TRACE(program);
    for (const char* args : {"--check", "--csv -", "--vary Q=4:12:4"}) {
      support::Outcome plain = support::execute(program, args), same = support::execute(program, std::string(args) + " --units " + system);
      EXPECT_EQ(same.out, plain.out) << args;
      EXPECT_EQ(same.status, plain.status);
    }
    // The JSON says which units, and is otherwise the same.
    std::string plain = support::execute(program, "--json -").out, same = support::execute(program, std::string("--json - --units ") + system).out;
    nlohmann::json said = nlohmann::json::parse(same);
    EXPECT_EQ(said["units"], system);
    said.erase("units");
    EXPECT_EQ(said, nlohmann::json::parse(plain));
  }
}

TEST(UnitsOut, AStudyShowsItsValuesAndResultsInTheAskedUnits) {
  support::Outcome study = support::execute("critbisect", "--vary Q=4:12:4 --units US --csv -");
  ASSERT_EQ(study.status, 0) << study.err;
  std::vector<std::string> lines = support::lines_of(study.out);
  ASSERT_EQ(lines.size(), 4u) << study.out;
  EXPECT_TRUE(lines[0].starts_with("Q,critical depth YCR (ft) printed,")) << lines[0];
  // Q = 4 m^3/s in cubic feet a second, and its critical depth in feet.
  std::vector<double> first = support::numbers_in(lines[1]);
  const double cubic = kFoot * kFoot * kFoot;
  EXPECT_TRUE(scaled(4, first.at(0), 1 / cubic, 1e-6)) << lines[1];
  std::vector<std::string> table = support::lines_of(support::execute("critbisect", "--vary Q=4:12:4 --units US").out);
  EXPECT_NE(table.at(0).find("with Q (ft^3/s) from 141.2587 to 423.776,"), std::string::npos) << table.at(0);
  nlohmann::json json = nlohmann::json::parse(support::execute("critbisect", "--vary Q=4:12:4 --units US --json -").out);
  EXPECT_EQ(json["units"], "US");
  EXPECT_EQ(json["unit"], "ft^3/s");
  EXPECT_EQ(json["runs"][0]["rows"][0]["unit"], "ft");
}

TEST(UnitsOut, TheCommandAndTheCalculationSheetTakeItToo) {
  // The command's program is the program, --units and all.
  support::Outcome program = support::execute("critbisect", "--check --units US");
  support::Outcome command = support::execute("hydraulics", "critbisect --check --units US");
  EXPECT_EQ(command.out, program.out);
  EXPECT_NE(program.out.find("critical depth YCR (ft)"), std::string::npos) << program.out;
  // The sheet: the data item Q = 8 m^3/s in cubic feet a second, the report as printed.
  support::Outcome sheet = support::execute("critbisect", "--html - --units US");
  ASSERT_EQ(sheet.status, 0) << sheet.err;
  const std::string q = app::shortest(static_cast<float>(8 / (kFoot * kFoot * kFoot)));
  EXPECT_NE(sheet.out.find("<td class=\"num\">" + q + "</td><td>ft^3/s</td>"), std::string::npos) << q;
  EXPECT_NE(sheet.out.find("YCR= .9613037"), std::string::npos);
}

}  // namespace
