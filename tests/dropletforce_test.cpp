// Surface-tension force on a droplet in a conical tube, for cone angles of
// 0 to 12 whole degrees.
#include <cmath>
#include <sstream>
#include <string>

#include "tests/models/dropletforce.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// A run's report and the rows it recorded, on the given data lines.
struct Recorded {
  std::string out;
  std::vector<console::RecordedRow> rows;
};
Recorded recorded(const support::DataLines& data) {
  std::vector<console::DataLine> lines;
  for (const std::string& text : data) lines.push_back({text, static_cast<int>(lines.size()) + 1});
  std::ostringstream out, err;
  console::Console console(console::DataList(std::move(lines), "DATA"), out, support::fixed_clock, [] {});
  Recorded result;
  console.record_rows_to(&result.rows);
  EXPECT_EQ(console::run_program(programs::dropletforce, console, err), 0) << err.str();
  result.out = out.str();
  return result;
}

TEST(Dropletforce, RowsTabulateTheNetForceFromZeroToTwelveDegrees) {
  struct Case {
    support::DataLines data;
    const char* echo;
  } cases[] = {
      {support::data_of(programs::dropletforce), "R,X,TH,PI,SIGMA= .003  .015  25  3.1416  .05 "},
      // A wider tube and a steeper contact angle: forces of tenths of a newton.
      {{".1, .5, 70., 3.1416, .5"}, "R,X,TH,PI,SIGMA= .1  .5  70  3.1416  .5 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data[0]);
    support::Run run = support::run(programs::dropletforce, c.data);
    // The closed form with the data's pi, used for every conversion to radians.
    const models::Dropletforce droplet = models::Dropletforce::from(c.data);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[3], c.echo);  // the contact angle as read, in degrees
    EXPECT_EQ(lines[4], " AL, DEG    FORCE,N");
    // Both ends have radius R at 0 degrees: exactly zero, without a sign.
    EXPECT_EQ(lines[5], "    0      0.000000  ");
    for (int i = 0; i <= 12; ++i) {
      SCOPED_TRACE("I = " + std::to_string(i));
      const std::string& row = lines[5 + i];
      std::vector<double> n = numbers_in(row);
      ASSERT_EQ(n.size(), 2u);
      EXPECT_EQ(n[0], i);
      // Six printed decimals, and single stores of a force below 1 newton.
      EXPECT_NEAR(n[1], droplet.force(i, droplet.PI), 0.5e-6 + 1e-7);
      EXPECT_EQ(row.substr(row.size() - 2), "  ");
    }
  }
}

TEST(Dropletforce, RecordedRowsAreThePrintedTable) {
  const support::DataLines cases[] = {support::data_of(programs::dropletforce), {".1, .5, 70., 3.1416, .5"}};
  const console::NumericTemplate force = console::parse_template("    ##.######  ");
  for (const support::DataLines& data : cases) {
    SCOPED_TRACE(data[0]);
    Recorded run = recorded(data);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(run.rows.size(), 13u);
    ASSERT_EQ(lines.size(), 18u);
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      const console::RecordedRow& row = run.rows[i];
      ASSERT_EQ(row.values.size(), 2u);
      EXPECT_EQ(row.values[0], static_cast<float>(i));  // the whole degrees
      EXPECT_EQ(lines[5 + i], "   " + console::free_format(row.values[0]) + console::format_with(force, row.values[1]));
    }
  }
}

}  // namespace
