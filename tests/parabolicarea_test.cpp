// Reservoir area by a parabola through three entries of an area table.
#include <cmath>
#include <sstream>

#include "accurate/parabolicarea.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in data: the area table, then the elevation Z.
constexpr std::size_t kZ = 1;
support::DataLines built_in() { return support::data_of(programs::parabolicarea); }

// A run with its series recorded, and its report.
support::Recorded recorded(const support::DataLines& data) { return support::recorded(programs::parabolicarea, data); }

TEST(Parabolicarea, RecordedTableAndInterpolationAreWhatTheReportPrints) {
  for (const char* z : {" 6333.53", "6321.5", "6347.25"}) {
    SCOPED_TRACE(z);
    support::DataLines data = support::with_line(built_in(), kZ, z);
    support::Recorded run = recorded(data);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_EQ(run.rows.size(), 5u);
    // The four entries at Z0, Z0 + DZ, ...: the echo line shows their areas.
    const accurate::AreaTable table = accurate::AreaTable::of(support::run(programs::parabolicarea, data).view);
    std::string areas;
    for (int k = 1; k <= 4; ++k) {
      const console::RecordedRow& row = run.rows[k - 1];
      EXPECT_EQ(row.series, &programs::parabolicarea.method.series[0]);
      EXPECT_EQ(row.values[0], static_cast<float>(k));
      EXPECT_EQ(row.values[1], static_cast<float>(table.elevation(k)));
      areas += console::free_format(row.values[2]);
    }
    EXPECT_EQ(lines[2], "Z0, DZ, A(1), A(2), A(3), A(4) =" + console::free_format(run.rows[0].values[1]) +
                            console::free_format(run.rows[1].values[1] - run.rows[0].values[1]) + areas);
    // Then I, T, Z and AREA: the last two lines, and T placing Z at I - 1 + T.
    const console::RecordedRow& at = run.rows[4];
    EXPECT_EQ(at.series, &programs::parabolicarea.method.series[1]);
    EXPECT_EQ(lines[3], "I=" + console::free_format(at.values[0]));
    EXPECT_EQ(lines[4], "Z=" + console::free_format(at.values[2]) + "   AREA=" + console::free_format(at.values[3]));
    EXPECT_GE(at.values[1], -1);
    EXPECT_LT(at.values[1], 0);
    EXPECT_NEAR(table.elevation(static_cast<int>(at.values[0])) + at.values[1] * table.DZ, at.values[2], 1e-3);
  }
}

TEST(Parabolicarea, AreaIsTheParabolaThroughTheEntriesAroundZ) {
  struct Case {
    const char* z;
    int i;
  } cases[] = {
      {" 6333.53", 3},  // the built-in data line, between A(2) and A(3)
      {"6337", 3},      // fraction .7: dropped, so still between A(2) and A(3), not extrapolated
      {"6321.5", 2},    // between A(1) and A(2)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    support::DataLines data = support::with_line(built_in(), kZ, c.z);
    support::Outcome run = support::run(programs::parabolicarea, data);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "I=" + console::free_format(static_cast<float>(c.i)));
    const accurate::AreaTable table = accurate::AreaTable::of(run.view);
    // Z as the program holds it: the single nearest the decimal.
    double z = static_cast<float>(table.Z);
    EXPECT_GE(z, table.elevation(c.i - 1));  // between the parabola's first two nodes
    EXPECT_LT(z, table.elevation(c.i));
    // Seven printed digits (at most 5e-5 here) and the single roundings of T
    // (a few 1e-8 times |dA/dT| < 1000) and AREA: well under 2e-4.
    EXPECT_NEAR(numbers_in(lines[4]).at(1), table.through(c.i - 1, c.i + 1, z), 2e-4);
  }
}

TEST(Parabolicarea, ElevationOnAnEntryGivesThatEntry) {
  // Z = Z0 + (k - 1) DZ gives I = k + 1 and T = -1: the parabola's first node.
  struct Case {
    const char* z;
    const char* index_line;
    const char* area_line;
  } cases[] = {
      {"6320", "I= 2 ", "Z= 6320    AREA= 348 "},
      {"6330", "I= 3 ", "Z= 6330    AREA= 692 "},
      {"6340", "I= 4 ", "Z= 6340    AREA= 1217 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    support::Outcome run = support::run(programs::parabolicarea, support::with_line(built_in(), kZ, c.z));
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], c.index_line);
    EXPECT_EQ(lines[4], c.area_line);
  }
}

TEST(Parabolicarea, FaultsStopTheRunAndKeepWhatWasPrinted) {
  const std::string head =
      "PARABOLIC INTERPOLATION  RESERVOIR AREA CALCULATION\n\n"
      "Z0, DZ, A(1), A(2), A(3), A(4) = 6320  10  348  692  1217  2133 \n";
  struct Case {
    std::vector<std::string> data;
    std::string out;
    const char* err;
  } cases[] = {
      {support::with_line(built_in(), kZ, "6400"), head + "I= 10 \n",
       "parabolicarea: Subscript out of range (subscript 11)\n"},  // A(I + 1)
      {support::with_line(built_in(), kZ, "6300"), head + "I= 0 \n",
       "parabolicarea: Subscript out of range (subscript -1)\n"},                  // A(I - 1)
      {support::first_items(built_in(), 6), head, "parabolicarea: Out of DATA (reading Z, line 1)\n"},  // Z is read after the echo line
      {support::with_item(support::with_line(built_in(), kZ, "6333"), 0, 1, " 0"),
       "PARABOLIC INTERPOLATION  RESERVOIR AREA CALCULATION\n\n"
       "Z0, DZ, A(1), A(2), A(3), A(4) = 6320  0  348  692  1217  2133 \n",
       "parabolicarea: Division by zero\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.back());
    support::Outcome run = support::run(programs::parabolicarea, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Parabolicarea, CheckOnTheBuiltInDataIsQuietAndOk) {
  support::Outcome run = support::execute("parabolicarea", "--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind(support::golden_report("parabolicarea"), 0), 0u);
  std::vector<accurate::Row> rows = support::run(programs::parabolicarea).rows;
  ASSERT_EQ(rows.size(), 2u);
  const char* figures[] = {"832.664515", "845.829922"};  // the figures of docs/accuracy.md
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(rows[r].quantity);
    EXPECT_TRUE(rows[r].ok());
    EXPECT_EQ(accurate::shown(rows[r].accurate.value(), "%.9g"), figures[r]);
  }
  EXPECT_FALSE(rows[0].comparison);
  EXPECT_TRUE(rows[1].comparison);
  // The problem is the data as the program holds them: the parabola through
  // A(2), A(3), A(4) at Z = 6333.53 stored in single, 6333.52978515625, by
  // mpmath at 30 digits (at the decimal 6333.53 it would be 832.6745595).
  EXPECT_NEAR(*rows[0].accurate, 832.66451515078545, 1e-9);
}

TEST(Parabolicarea, CheckAgreesWithDifferenceFormulas) {
  struct Case {
    const char* z;
    int first;      // the parabola's first entry
    bool ok;        // the parabola's row
    bool answered;  // the table covers Z
  } cases[] = {
      {"6321.5", 1, true, true},
      {"6337", 2, true, true},
      // The last interval: the program's parabola takes A(5) as 0.
      {"6345", 2, false, true},
      {"6310", 0, false, false},  // below the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    support::DataLines data = support::with_line(built_in(), kZ, c.z);
    support::Outcome run = support::run(programs::parabolicarea, data);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 2u);
    EXPECT_EQ(run.rows[0].ok(), c.ok) << run.rows[0].reason;
    if (!c.answered) {
      EXPECT_FALSE(run.rows[0].accurate.has_value());
      EXPECT_FALSE(run.rows[1].accurate.has_value());
      continue;
    }
    // Newton's forward differences from A(first) in steps of DZ, and from
    // A(1) for the cubic.
    const accurate::AreaTable t = accurate::AreaTable::of(run.view);
    auto a = [&](int k) { return t.A[static_cast<std::size_t>(k)]; };
    double s = (t.Z - t.elevation(c.first)) / t.DZ;
    double d1 = a(c.first + 1) - a(c.first), d2 = a(c.first + 2) - 2 * a(c.first + 1) + a(c.first);
    EXPECT_NEAR(run.rows[0].accurate.value(), a(c.first) + s * d1 + s * (s - 1) / 2 * d2, 1e-9);
    double u = (t.Z - t.Z0) / t.DZ;
    double c1 = a(2) - a(1), c2 = a(3) - 2 * a(2) + a(1), c3 = a(4) - 3 * a(3) + 3 * a(2) - a(1);
    EXPECT_NEAR(run.rows[1].accurate.value(), a(1) + u * c1 + u * (u - 1) / 2 * c2 + u * (u - 1) * (u - 2) / 6 * c3,
                1e-9);
  }
}

TEST(Parabolicarea, DataWarningsNameTheItem) {
  struct Case {
    std::size_t item;
    const char* text;
    std::vector<std::string> warnings;
  } cases[] = {
      {1, " 10.", {}},  // the built-in data
      {1, "0", {"DZ = 0: the table's entries share one elevation"}},
      {3, "-692", {"A(2) = -692: a surface area cannot be negative"}},
      {5, "0", {}},  // a reservoir may have no surface at an entry's elevation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    support::Outcome run = support::run(programs::parabolicarea, support::with_item(built_in(), 0, c.item, c.text));
    EXPECT_EQ(accurate::parabolicarea_data(run.view), c.warnings);
  }
  accurate::RunView unread = support::run(programs::parabolicarea, support::with_item(built_in(), 0, 1, "0")).view;
  unread.items.at(1).decimal = std::nan("");
  EXPECT_EQ(accurate::parabolicarea_data(unread), std::vector<std::string>{});
}

TEST(Parabolicarea, ElevationOutsideTheTableIsWarned) {
  support::Outcome run = support::execute("parabolicarea", "--data -", "6320.,10.,348.,692.,-1217.,2133.\n6310\n");
  EXPECT_EQ(run.status, 0);
  const std::string none = " printed 0, no accurate answer: Z = 6310 lies outside the table's elevations 6320 to 6350";
  EXPECT_EQ(lines_of(run.err),
            (std::vector<std::string>{
                "parabolicarea: warning: A(3) = -1217: a surface area cannot be negative",
                "parabolicarea: warning: AREA at Z, against the parabola through three entries around Z" + none,
                "parabolicarea: warning: AREA at Z, against the cubic through all four entries" + none}));
}

}  // namespace
