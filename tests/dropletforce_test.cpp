// Surface-tension force on a droplet in a conical tube, for cone angles of
// 0 to 12 whole degrees.
#include <cmath>
#include <string>

#include "tests/models/dropletforce.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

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

}  // namespace
