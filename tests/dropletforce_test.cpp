// Surface-tension force on a droplet in a conical tube, for cone angles of
// 0 to 12 whole degrees.
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "accurate/dropletforce.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

accurate::Droplet droplet_of(const support::DataLines& data) {
  support::Items items(data);
  return {items.single(), items.single(), items.single(), items.single(), items.single()};
}

// A run with its series recorded, and its report.
support::Recorded recorded(const support::DataLines& data) { return support::recorded(programs::dropletforce, data); }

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
    support::Outcome run = support::run(programs::dropletforce, c.data);
    // The closed form with the data's pi, used for every conversion to radians.
    const accurate::Droplet droplet = droplet_of(c.data);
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

TEST(Dropletforce, CheckOnTheBuiltInDataIsOkAndSilent) {
  // The figures of the accuracy table: the closed form with the data's PI
  // (the single nearest 3.1416), by mpmath at 30 digits.
  EXPECT_TRUE(support::checks_ok_at("dropletforce", {"0", "0.000341280104", "0.000634328423"}));
}

TEST(Dropletforce, CheckAgreesWithTheForceResolvedAlongTheAxis) {
  struct Case {
    const char* data;
    const char* err;  // the warning the run gives, if any
    const char* verdict = "ok";  // of the forces at 6 and 12 degrees
  } cases[] = {
      {".1, .5, 70., 3.1416, .5", ""},
      {".002, .01, 0, 3.14159265, .07", ""},
      // A force of 1e-8 N: the template's 6 decimals print 0.000000, within
      // their half unit but all of the force off: COARSE.
      {".0001, .0001, 25., 3.1416, .01",
       "dropletforce: warning: force at 6 degrees (force unit of SIGMA) printed 0.000000, accurate",
       "COARSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("dropletforce", "--data - --check", std::string(c.data) + "\n");
    EXPECT_EQ(run.status, 0);
    if (*c.err == 0) EXPECT_EQ(run.err, "");
    else EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    const accurate::Droplet d = droplet_of({c.data});
    std::vector<support::CheckLine> rows = support::check_lines(run.out);
    ASSERT_EQ(rows.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(rows[k].line);
      EXPECT_EQ(rows[k].verdict, k == 0 ? "ok" : c.verdict);
      // cos(TH + a) and cos(TH - a) expanded: the wide end's extra radius
      // pulls at cos(TH + a), the two R terms leave -2 R sin TH sin a.
      // With the data's PI, as the program turns angles to radians.
      double a = 6 * k * d.PI / 180, th = d.TH * d.PI / 180;
      double axial = 2 * d.PI * d.SIGMA *
                     (d.X * std::tan(a) * std::cos(th + a) - 2 * d.R * std::sin(th) * std::sin(a));
      // The table shows 9 significant digits.
      EXPECT_NEAR(std::stod(rows[k].accurate), axial, 1e-8 * std::fabs(axial) + 1e-15);
    }
  }
}

TEST(Dropletforce, RecordedRowsAreThePrintedTable) {
  const support::DataLines cases[] = {support::data_of(programs::dropletforce), {".1, .5, 70., 3.1416, .5"}};
  const console::NumericTemplate force = console::parse_template("    ##.######  ");
  for (const support::DataLines& data : cases) {
    SCOPED_TRACE(data[0]);
    support::Recorded run = recorded(data);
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

TEST(Dropletforce, DataThatMeanNoDropletAreWarnedBeforeTheRun) {
  struct Case {
    const char* data;
    const char* warning;
  } cases[] = {
      {"0, .015, 25., 3.1416, .05", "R = 0: the tube has no radius at its narrow end"},
      {".003, -.015, 25., 3.1416, .05", "X = -0.015: the droplet has no length"},
      {".003, .015, 25., 3.1416, -.05", "SIGMA = -0.05: a negative surface tension"},
      {".003, .015, 200., 3.1416, .05", "TH = 200: a contact angle outside 0 to 180 degrees"},
      {".003, .015, 25., 3, .05", "PI = 3: far from pi, yet it turns every angle to radians"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute("dropletforce", "--data -", std::string(c.data) + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.err).at(0), std::string("dropletforce: warning: ") + c.warning);
  }
}

}  // namespace
