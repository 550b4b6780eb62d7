// The data layout: which item of which record each data item is, as the
// reads take them, and the text that --help shows of it.
#include <gtest/gtest.h>

#include <cmath>

#include "console/console.h"
#include "console/quantities.h"

namespace {

using namespace console;

// A pump line and N pipes numbered 0 to N, as a pipe network reads them.
constexpr DataItem kHead[] = {{"N", "pipes from the junction"}, {"G", "gravitational acceleration", "m/s^2"}};
constexpr DataItem kCurve[] = {{"A", "pump-curve coefficient", "", 2}};
constexpr DataItem kPipe[] = {{"Z", "reservoir elevation", "m"}, {"D", "diameter", "m"}};
constexpr DataRecord kNetwork[] = {
    {"", kHead},
    {"pump curve", kCurve},
    {"pipe", kPipe, DataRecord::Counted, "N", 1, 0},
};

// Data sets of two items to the end of the data.
constexpr DataItem kSet[] = {{"UNIT", "unit system"}, {"Q", "discharge", "m^3/s"}};
constexpr DataRecord kSets[] = {{"set", kSet, DataRecord::UntilEnd}};

// The places of `texts` read one after another, "-" past the layout's end.
std::vector<std::string> places(DataLayout layout, std::vector<std::string> texts) {
  LayoutCursor cursor(layout);
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    std::optional<ItemPlace> place = cursor.next();
    out.push_back(place ? place->where() + (place->starts_record ? " *" : "") : "-");
    cursor.advance(text);
  }
  return out;
}

TEST(Layout, ItemsOfRecordsCountedByAnEarlierItem) {
  EXPECT_EQ(places(kNetwork, {"1", "9.8", "100", "-.2", "0", "4.5", "12", "2", "7"}),
            (std::vector<std::string>{"N *", "G", "A(1) *", "A(2)", "Z of pipe 0 *", "D of pipe 0", "Z of pipe 1 *",
                                      "D of pipe 1", "-"}));
  // A count of -1 gives no pipe at all; a count is rounded as a whole number is.
  EXPECT_EQ(places(kNetwork, {"-1", "9.8", "1", "2", "3"}),
            (std::vector<std::string>{"N *", "G", "A(1) *", "A(2)", "-"}));
  EXPECT_EQ(places(kNetwork, {"0.6", "9.8", "1", "2", "3", "4", "5", "6", "7"}).at(8), "-");
  // A count that is not a number counts as 0 (the read reports it): pipe 0 alone.
  EXPECT_EQ(places(kNetwork, {"x", "9.8", "1", "2", "3", "4", "5"}).at(6), "-");
}

TEST(Layout, RecordsToTheEndOfTheData) {
  EXPECT_EQ(places(kSets, {"SI", "25", "SI", "30", "x"}),
            (std::vector<std::string>{"UNIT of set 1 *", "Q of set 1", "UNIT of set 2 *", "Q of set 2",
                                      "UNIT of set 3 *"}));
}

TEST(Layout, HelpTextNamesEveryItemWithItsUnit) {
  EXPECT_EQ(layout_text(kNetwork),
            "  N           pipes from the junction\n"
            "  G           gravitational acceleration (m/s^2)\n"
            "pump curve:\n"
            "  A(1)..A(2)  pump-curve coefficient\n"
            "for each pipe, numbered 0 to N:\n"
            "  Z           reservoir elevation (m)\n"
            "  D           diameter (m)\n");
  EXPECT_EQ(layout_text(kSets),
            "for each set, to the end of the data:\n"
            "  UNIT  unit system\n"
            "  Q     discharge (m^3/s)\n");
}

// The units the help says numbers may carry: one line a quantity, its items
// each named once, those that take no unit (a count, a pure number, a unit
// of no quantity) left out.
TEST(Layout, HelpTextNamesTheUnitsEachQuantityTakes) {
  static constexpr DataItem kItems[] = {{"N", "pipes", "", 1, 0, true},
                                        {"D", "diameter", "m or ft"},
                                        {"Q", "discharge", "m^3/s or ft^3/s", 3},
                                        {"K", "loss coefficient"},
                                        {"R", "ratio", "unit of D1"}};
  static constexpr DataItem kMore[] = {{"D", "diameter", "m or ft"}, {"T", "time", "s"}, {"L", "length", "ft"}};
  static constexpr DataRecord kLayout[] = {{"", kItems}, {"pipe", kMore, DataRecord::Counted, "N"}};
  EXPECT_EQ(units_help(kLayout),
            "Numbers may carry their units (900 L/s, 300mm):\n"
            "  length (D, L): m, mm, cm, km, ft, in or yd\n"
            "  discharge (Q): m^3/s, L/s, ft^3/s or gal/min\n"
            "  time (T): s, min or h\n");
  EXPECT_EQ(units_help(kSets), "");
}

// The settling item's value against the edges of its ranges: G 9.7 to 9.9
// metric, 32.0 to 32.3 feet; GAM 9700 to 9900 and 62.0 to 62.7; a text
// "SI" alone metric. Anything else, a NaN too, settles nothing.
TEST(Units, AnItemSettlesTheSystemOnlyWithinItsRanges) {
  using enum UnitSystem;
  struct Case {
    Settles settles;
    double value;
    const char* text;
    UnitSystem system;
  } cases[] = {
      {Settles::Gravity, 9.806, "", Metric},         {Settles::Gravity, 9.7, "", Metric},
      {Settles::Gravity, 9.9, "", Metric},           {Settles::Gravity, 9.69, "", Unsettled},
      {Settles::Gravity, 32.2, "", Feet},            {Settles::Gravity, 32.0, "", Feet},
      {Settles::Gravity, 32.31, "", Unsettled},      {Settles::Gravity, 1.0, "", Unsettled},
      {Settles::Gravity, -9.81, "", Unsettled},      {Settles::Gravity, std::nan(""), "", Unsettled},
      {Settles::SpecificWeight, 9806, "", Metric},   {Settles::SpecificWeight, 62.4, "", Feet},
      {Settles::SpecificWeight, 9.806, "", Unsettled}, {Settles::SiText, 0, "SI", Metric},
      {Settles::SiText, 0, "USC", Feet},             {Settles::SiText, 0, "si", Feet},
      {Settles::Nothing, 9.806, "", Unsettled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.settles)) + " " + std::to_string(c.value) + " " + c.text);
    EXPECT_EQ(settled_by(c.settles, c.value, c.text), c.system);
  }
}

TEST(Units, ADeclaredUnitIsItsFormInTheSystem) {
  using enum UnitSystem;
  struct Case {
    const char* declared;
    UnitSystem system;
    const char* shown;
  } cases[] = {
      {"m^3/s or ft^3/s", Metric, "m^3/s"},   {"m^3/s or ft^3/s", Feet, "ft^3/s"},
      {"m^3/s or ft^3/s", Either, "m^3/s or ft^3/s"}, {"m^3/s or ft^3/s", Unsettled, "consistent units"},
      {"s", Feet, "s"},                       {"s", Unsettled, "s"},
      {"", Metric, ""},                       {"", Unsettled, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declared) + " " + std::to_string(static_cast<int>(c.system)));
    EXPECT_EQ(unit_in(c.declared, c.system), c.shown);
  }
  // The help shows both forms and says which item settles them.
  static constexpr DataItem kG[] = {{.name = "G", .meaning = "gravity", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity}};
  static constexpr DataRecord kRecord[] = {{"", kG}};
  EXPECT_EQ(layout_text(kRecord),
            "  G  gravity (m/s^2 or ft/s^2)\n"
            "G settles the units: 9.7 to 9.9 metric, 32.0 to 32.3 feet, otherwise consistent units.\n");
  EXPECT_EQ(record_items_text(kRecord[0], true, Feet), "G (ft/s^2)");
}

}  // namespace
