// The units layer: every declared unit a quantity of the table (or none),
// every unit the table names one the library reads, the conversions
// against the exact definitions of the units, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/quantities.h"
#include "programs/all_programs.h"
#include "units/units.h"

namespace {

using console::UnitSystem;

// Every unit some program declares: its items', results' and columns'.
std::set<std::string> declared_units() {
  // A set keeps one copy of a unit that many programs declare, so each spelling is looked up once,
  // in sorted order.
  std::set<std::string> units;
  for (const app::Program* program : programs::all_programs) {
    for (const console::DataRecord& record : program->method.layout)
      for (const console::DataItem& item : record.items) units.insert(item.unit);
    for (const console::ResultItem& result : program->method.results) units.insert(result.unit);
    for (const console::Series& series : program->method.series)
      for (const console::Column& column : series.columns) units.insert(column.unit);
  }
  // Items without a unit put an empty string in the set; it is taken out so that the lookup is
  // made for written units alone. Erasing a key that is not there does nothing.
  units.erase("");
  return units;
}

// Checks both directions: each declared unit must have a row in the table of quantities, and each
// row must hold forms and everyday units that the library can read. A new spelling in a program's
// layout, results or series therefore needs a row in the table before this test passes.
TEST(Units, EveryDeclaredUnitIsInTheTableAndEveryUnitItNamesIsAUnitOfItsQuantity) {
  // Stops here when the library did not load, since the checks below would fail for that one
  // reason; the message carries the load error.
  ASSERT_TRUE(units::available()) << units::load_error();
  for (const std::string& declared : declared_units())
    EXPECT_NE(console::find_quantity(declared), nullptr) << "a unit the table of quantities lacks: " << declared;
  for (const console::Quantity& q : console::quantities()) {
    SCOPED_TRACE(q.declared);
    // A row with an empty name stands for a declared text without a quantity. The library side
    // must answer null for it, and the checks of forms and used units are skipped.
    if (*q.name == '\0') {
      EXPECT_EQ(units::quantity(q.declared), nullptr);
      continue;
    }
    EXPECT_TRUE(units::is_unit(console::quantity_form(q, UnitSystem::Metric)));
    EXPECT_TRUE(units::is_unit(console::quantity_form(q, UnitSystem::Feet)));
    // Just the rows with root 1 must list units that people type. For another root the list may be
    // empty, and the loop below then has nothing to do.
    if (q.root == 1) {
      EXPECT_FALSE(console::used_units(q).empty()) << "no unit for the help's examples";
    }
    // Each unit people use reads as one of this quantity, in both systems.
    for (std::string_view used : console::used_units(q)) {
      // Nested in the trace of the declared unit, so a failure names both the row and the unit
      // tried.
      SCOPED_TRACE(std::string(used));
      // The value 1 is arbitrary, as only acceptance is checked here; the next test compares
      // converted values.
      EXPECT_TRUE(units::convert(1, used, q.declared, UnitSystem::Metric).ok);
      EXPECT_TRUE(units::convert(1, used, q.declared, UnitSystem::Feet).ok);
    }
  }
}

// The exact definitions, written apart from the library's tables.
constexpr double ft = 0.3048, in = 0.0254, lb = 0.45359237, g = 9.80665;
constexpr double lbf = lb * g, gal = 231 * in * in * in, slug = lbf / ft, psi = lbf / (in * in);

// Each row is converted twice, once for data in metric units and once for data in feet. For
// example 500 gal/min is 500 * 0.00378541 / 60 = 0.0315451 m^3/s, or 1.1140 ft^3/s, and 1 hp is
// 550 ft-lb/s, so 0.55 in the feet form and 0.7457 kW. A declared unit with a single form, such as
// s or rev/min, has the same number in both columns.
TEST(Units, ConversionsIntoEitherSystemMatchTheExactDefinitionsToTheStoredSingle) {
  struct Case {
    const char* declared;
    double value;
    const char* unit;
    double metric, feet;  // the value in the declared unit's metric and feet forms
  } cases[] = {
      {"m^3/s or ft^3/s", 900, "L/s", 0.9, 0.9 / (ft * ft * ft)},
      {"m^3/s or ft^3/s", 10, "ft^3/s", 10 * ft * ft * ft, 10},
      {"m^3/s or ft^3/s", 500, "gal/min", 500 * gal / 60, 500 * gal / 60 / (ft * ft * ft)},
      {"m^3/s or ft^3/s", 2, "m3/s", 2, 2 / (ft * ft * ft)},
      {"m or ft", 300, "mm", 0.3, 0.3 / ft},
      {"m or ft", 1.2, "ft", 1.2 * ft, 1.2},
      {"m or ft", 6, "in", 6 * in, 0.5},
      {"in", 25.4, "mm", 1, 1},
      {"m^2 or ft^2", 2, "ft^2", 2 * ft * ft, 2},
      {"m^2 or ft^2", 500, "cm^2", 0.05, 0.05 / (ft * ft)},
      {"m^2 or ft^2", 144, "in^2", 144 * in * in, 1},
      {"m/s or ft/s", 36, "km/h", 10, 10 / ft},
      {"m/s or ft/s", 3, "ft/s", 3 * ft, 3},
      {"m/s or ft/s", 60, "mi/h", 60 * 5280 * ft / 3600, 88},
      {"m/s^2 or ft/s^2", 32.174, "ft/s^2", 32.174 * ft, 32.174},
      {"m/s^2 or ft/s^2", 981, "cm/s^2", 9.81, 9.81 / ft},
      {"m/s^2 or ft/s^2", 9.80665, "m/s^2", g, g / ft},
      {"m^2/s or ft^2/s", 1, "cSt", 1e-6, 1e-6 / (ft * ft)},
      {"m^2/s or ft^2/s", 1e-5, "ft^2/s", 1e-5 * ft * ft, 1e-5},
      {"m^2/s or ft^2/s", 1.2, "St", 1.2e-4, 1.2e-4 / (ft * ft)},
      {"lb-s/ft^2", 1, "Pa.s", ft * ft / lbf, ft * ft / lbf},
      {"lb-s/ft^2", 2, "mPa.s", 2e-3 * ft * ft / lbf, 2e-3 * ft * ft / lbf},
      {"lb-s/ft^2", 2e-5, "lbf.s/ft^2", 2e-5, 2e-5},
      {"N/m^3 or lb/ft^3", 9.81, "kN/m^3", 9810, 9810 * ft * ft * ft / lbf},
      {"N/m^3 or lb/ft^3", 62.4, "lbf/ft^3", 62.4 * lbf / (ft * ft * ft), 62.4},
      // A pound where a force is wanted is a pound of force, as the programs write it.
      {"N/m^3 or lb/ft^3", 62.4, "lb/ft^3", 62.4 * lbf / (ft * ft * ft), 62.4},
      {"N or lb", 10, "lb", 10 * lbf, 10},
      {"N m or ft-lb", 1, "ft-lb", lbf * ft, 1},
      {"lb-s/ft^2", 2e-5, "lb-s/ft^2", 2e-5, 2e-5},
      {"N/m^3 or lb/ft^3", 9810, "N/m^3", 9810, 9810 * ft * ft * ft / lbf},
      {"kg/m^3 or slug/ft^3", 1, "g/cm^3", 1000, 1000 * ft * ft * ft / slug},
      {"kg/m^3 or slug/ft^3", 1.94, "slug/ft^3", 1.94 * slug / (ft * ft * ft), 1.94},
      {"kg/m^3 or slug/ft^3", 62.4, "lb/ft^3", 62.4 * lb / (ft * ft * ft), 62.4 * lb / slug},
      {"Pa/144 or psi", 1, "kPa", 1000.0 / 144, 1000 / psi},
      {"Pa/144 or psi", 10, "psi", 10 * psi / 144, 10},
      {"Pa/144 or psi", 1, "bar", 1e5 / 144, 1e5 / psi},
      {"N or lb", 1, "kN", 1000, 1000 / lbf},
      {"N or lb", 10, "lbf", 10 * lbf, 10},
      {"N or lb", 5, "N", 5, 5 / lbf},
      {"N m or ft-lb", 1, "kN.m", 1000, 1000 / (lbf * ft)},
      {"N m or ft-lb", 12, "lbf.in", 12 * lbf * in, 1},
      {"N m or ft-lb", 3, "N.m", 3, 3 / (lbf * ft)},
      {"kW or 1000 ft-lb/s", 1, "hp", 0.55 * lbf * ft, 0.55},
      {"kW or 1000 ft-lb/s", 500, "W", 0.5, 0.5 / (lbf * ft)},
      {"kW or 1000 ft-lb/s", 2200, "ft.lbf/s", 2.2 * lbf * ft, 2.2},
      {"s", 2, "min", 120, 120},
      {"s", 1.5, "h", 5400, 5400},
      {"degrees", 1, "rad", 180 / std::numbers::pi, 180 / std::numbers::pi},
      {"degrees", 60, "arcmin", 1, 1},
      {"degrees", 1, "turn", 360, 360},
      {"rev/min", 2 * std::numbers::pi, "rad/s", 60, 60},
      // A shaft's speed as a rate alone counts revolutions, not radians.
      {"rev/min", 10, "Hz", 600, 600},
      {"rev/min", 600, "1/min", 600, 600},
      {"rev/min", 600, "min-1", 600, 600},
      {"rev/min", 1200, "rev/min", 1200, 1200},
      {"rev/min", 3600, "degree/s", 600, 600},
      {"rev/min", 10, "rps", 600, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declared) + ": " + std::to_string(c.value) + " " + c.unit);
    units::Conversion metric = units::convert(c.value, c.unit, c.declared, UnitSystem::Metric);
    units::Conversion feet = units::convert(c.value, c.unit, c.declared, UnitSystem::Feet);
    // A refused conversion ends the whole test, not just this row, so the rows after it are not
    // tried.
    ASSERT_TRUE(metric.ok && feet.ok) << metric.error << feet.error;
    // Equality is exact but after narrowing to float. The table's arithmetic and the library's may
    // round differently in the last bits of a double, and narrowing absorbs that without a
    // tolerance.
    EXPECT_EQ(static_cast<float>(metric.value), static_cast<float>(c.metric));
    EXPECT_EQ(static_cast<float>(feet.value), static_cast<float>(c.feet));
  }
}

// The messages are compared in full, so a change to the wording, or to the example units listed
// for a quantity, has to be made here too. They open with the quoted unit when that unit is of the
// wrong kind or unreadable, and with "takes no unit" when the declared item or the unsettled
// system leaves no unit to convert into.
TEST(Units, RefusalsSayWhatIsWanted) {
  struct Case {
    const char* unit;
    const char* declared;
    UnitSystem system;
    const char* error;
  } cases[] = {
      {"kg", "m^3/s or ft^3/s", UnitSystem::Metric,
       "\"kg\" is a mass; a discharge is wanted, such as m^3/s, L/s, ft^3/s or gal/min"},
      {"kgg", "m or ft", UnitSystem::Feet,
       "\"kgg\" is not a unit; a length is wanted, such as m, mm, cm, km, ft, in or yd"},
      {"m^2/s", "m or ft", UnitSystem::Metric,
       "\"m^2/s\" is a discharge per unit width; a length is wanted, such as m, mm, cm, km, ft, in or yd"},
      {"degC", "s", UnitSystem::Metric, "\"degC\" is a temperature; a time is wanted, such as s, min or h"},
      // The library takes a pure number for radians; an angle must name one.
      {"percent", "degrees", UnitSystem::Metric, "\"percent\" is a pure number; an angle is wanted, such as degree or rad"},
      // The library converts a unit into its reciprocal: another kind here.
      {"Hz", "s", UnitSystem::Metric, "\"Hz\" is a rate; a time is wanted, such as s, min or h"},
      {"s/m^2", "m^2/s or ft^2/s", UnitSystem::Feet,
       "\"s/m^2\" is a head per discharge; a kinematic viscosity is wanted, such as m^2/s, cSt, St or ft^2/s"},
      {"1/ft", "m or ft", UnitSystem::Feet,
       "\"1/ft\" is a unit of m-1; a length is wanted, such as m, mm, cm, km, ft, in or yd"},
      {"percent", "m or ft", UnitSystem::Metric,
       "\"percent\" is a pure number; a length is wanted, such as m, mm, cm, km, ft, in or yd"},
      {"m", "", UnitSystem::Metric, "takes no unit: it is a pure number"},
      {"m", "unit of D1", UnitSystem::Metric, "takes no unit: its unit is \"unit of D1\""},
      {"mm", "m or ft", UnitSystem::Unsettled, "takes no unit: the data settle no unit system (consistent units)"},
      {"m", "m^0.5 or ft^0.5", UnitSystem::Metric,
       "takes no unit: the units library writes no unit of m^0.5 or ft^0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declared) + " given " + c.unit);
    units::Conversion got = units::convert(1, c.unit, c.declared, c.system);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error, c.error);
  }
  // A fixed unit needs no settled system: "2 min" is 120 s in consistent units too.
  EXPECT_EQ(units::convert(2, "min", "s", UnitSystem::Unsettled).value, 120);
}

// The square-root row has a factor between its forms, sqrt(1 / 0.3048) = 1.81131, although the
// test above shows that no typed unit is accepted for it.
TEST(Units, BetweenTheFormsAndTheKindsAndSystemsOfUnits) {
  struct Case {
    const char* declared;
    UnitSystem from, to;
    double scale;
  } cases[] = {
      {"m or ft", UnitSystem::Metric, UnitSystem::Feet, 1 / ft},
      {"m or ft", UnitSystem::Feet, UnitSystem::Metric, ft},
      {"m^3/s or ft^3/s", UnitSystem::Feet, UnitSystem::Metric, ft * ft * ft},
      {"Pa/144 or psi", UnitSystem::Metric, UnitSystem::Feet, 144 / psi},
      {"kW or 1000 ft-lb/s", UnitSystem::Metric, UnitSystem::Feet, 1 / (lbf * ft)},
      {"m^0.5 or ft^0.5", UnitSystem::Metric, UnitSystem::Feet, std::sqrt(1 / ft)},
      {"m or ft", UnitSystem::Feet, UnitSystem::Feet, 1},
      {"s", UnitSystem::Metric, UnitSystem::Feet, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    std::optional<units::Linear> linear = units::between(c.declared, c.from, c.to);
    // The optional must hold a value before the lines below read through it.
    ASSERT_TRUE(linear);
    // The ratio makes the tolerance relative, so 1e-12 is equally strict for 0.0283 (ft^3 to m^3)
    // and 3.28 (m to ft). For Pa/144 the metric unit is 144 Pa, which gives 144 / 6894.76 =
    // 0.020885 psi.
    EXPECT_NEAR(linear->scale / c.scale, 1, 1e-12);
    // An offset of exactly zero means a plain factor: a value of 0 stays 0 in the other system.
    EXPECT_EQ(linear->offset, 0);
  }
  // No conversion exists for a text without metric and feet forms, for a pure number, or from a
  // system that is not settled.
  EXPECT_FALSE(units::between("unit of D1", UnitSystem::Metric, UnitSystem::Feet));
  EXPECT_FALSE(units::between("", UnitSystem::Metric, UnitSystem::Feet));
  EXPECT_FALSE(units::between("m or ft", UnitSystem::Unsettled, UnitSystem::Feet));

  // The kind comes with its article, ready for the refusal messages, and is empty for a text that
  // is not a unit.
  EXPECT_EQ(units::kind("kg"), "a mass");
  EXPECT_EQ(units::kind("acre"), "an area");
  EXPECT_EQ(units::kind("lbf.ft"), "a torque");
  EXPECT_EQ(units::kind("kgg"), "");
  // The form is in the library's spelling, lbf.ft for the declared ft-lb; a text without two forms
  // comes back unchanged.
  EXPECT_EQ(units::form("N m or ft-lb", UnitSystem::Feet), "lbf.ft");
  EXPECT_EQ(units::form("unit of Q", UnitSystem::Feet), "unit of Q");
  EXPECT_EQ(units::system_of("ft/s^2", "m/s^2 or ft/s^2"), UnitSystem::Feet);
  EXPECT_EQ(units::system_of("lb/ft^3", "N/m^3 or lb/ft^3"), UnitSystem::Feet);
  EXPECT_EQ(units::system_of("m/s^2", "m/s^2 or ft/s^2"), UnitSystem::Metric);
  // Metric, but not the declared metric form, so it settles no system; a unit with one form for
  // both systems gives Either instead.
  EXPECT_EQ(units::system_of("cm/s^2", "m/s^2 or ft/s^2"), std::nullopt);
  EXPECT_EQ(units::system_of("s", "s"), UnitSystem::Either);
}

// The library is not reentrant: conversions on several threads at once
// each come out right.
TEST(Units, ConversionsOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // One counter a thread: each thread writes its own element and the vector is not resized
  // meanwhile, so no lock is needed.
  std::vector<int> wrong(4);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while the threads run.
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 200; ++i) {
        // Conversions and factors alternate in each thread, so calls of both functions overlap; i
        // L/s must give i / 1000, for example 0.199 for the last one.
        units::Conversion c = units::convert(i, "L/s", "m^3/s or ft^3/s", UnitSystem::Metric);
        std::optional<units::Linear> l = units::between("m or ft", UnitSystem::Feet, UnitSystem::Metric);
        if (!c.ok || std::abs(c.value - i / 1000.0) > 1e-15 || !l || std::abs(l->scale - ft) > 1e-15) ++wrong[t];
      }
    });
  }
  // Joining comes before the counters are read and before the vector dies, as destroying a thread
  // that is still joinable ends the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4));
}

}  // namespace
