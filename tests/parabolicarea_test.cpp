// Reservoir area by a parabola through three entries of an area table.
#include <cmath>

#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr const char* kTable = " 6320., 10., 348., 692., 1217., 2133.";
constexpr double kArea[] = {0, 348, 692, 1217, 2133, 0};  // A(k) at 6320 + 10 (k - 1)

// Lagrange's parabola through the entries k - 1, k, k + 1 of the table,
// evaluated at elevation z in double.
double parabola(int k, double z) {
  double z0 = 6320 + 10.0 * (k - 2), z1 = z0 + 10, z2 = z1 + 10;
  return kArea[k - 1] * (z - z1) * (z - z2) / ((z0 - z1) * (z0 - z2)) +
         kArea[k] * (z - z0) * (z - z2) / ((z1 - z0) * (z1 - z2)) +
         kArea[k + 1] * (z - z0) * (z - z1) / ((z2 - z0) * (z2 - z1));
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
    support::Run run = support::run(programs::parabolicarea, {kTable, c.z});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "I=" + console::free_format(static_cast<float>(c.i)));
    // Z as the program holds it: the single nearest the decimal.
    double z = std::strtof(c.z, nullptr);
    EXPECT_GE(z, 6320 + 10.0 * (c.i - 2));  // between the parabola's first two nodes
    EXPECT_LT(z, 6320 + 10.0 * (c.i - 1));
    // Seven printed digits (at most 5e-5 here) and the single roundings of T
    // (a few 1e-8 times |dA/dT| < 1000) and AREA: well under 2e-4.
    EXPECT_NEAR(numbers_in(lines[4]).at(1), parabola(c.i, z), 2e-4);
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
    support::Run run = support::run(programs::parabolicarea, {kTable, c.z});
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
      {{kTable, "6400"}, head + "I= 10 \n", "parabolicarea: Subscript out of range (subscript 11)\n"},  // A(I + 1)
      {{kTable, "6300"}, head + "I= 0 \n", "parabolicarea: Subscript out of range (subscript -1)\n"},   // A(I - 1)
      {{kTable}, head, "parabolicarea: Out of DATA\n"},  // Z is read after the echo line
      {{" 6320., 0, 348., 692., 1217., 2133.", "6333"},
       "PARABOLIC INTERPOLATION  RESERVOIR AREA CALCULATION\n\n"
       "Z0, DZ, A(1), A(2), A(3), A(4) = 6320  0  348  692  1217  2133 \n",
       "parabolicarea: Division by zero\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.back());
    support::Run run = support::run(programs::parabolicarea, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
