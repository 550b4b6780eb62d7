// Surface-tension force on a droplet in a conical tube, for cone angles of
// 0 to 12 whole degrees.
#include <cmath>
#include <string>

#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr double kPi = 3.1416;  // the data's pi, used for every conversion to radians

// The axial balance of surface tension at the two ends: sigma along the wide
// circumference (radius r + x tan a) at the contact angle plus the wall
// angle, less along the narrow one at the contact angle minus it; newtons.
double net_force(double r, double x, double th_deg, double sigma, int degrees) {
  double a = degrees * kPi / 180, th = th_deg * kPi / 180;
  double wide = 2 * kPi * (r + x * std::tan(a)) * sigma * std::cos(th + a);
  double narrow = 2 * kPi * r * sigma * std::cos(th - a);
  return wide - narrow;
}

TEST(Dropletforce, RowsTabulateTheNetForceFromZeroToTwelveDegrees) {
  struct Case {
    const char* data;
    double r, x, th, sigma;
    const char* echo;
  } cases[] = {
      {"  .003, .015, 25., 3.1416, .05", .003, .015, 25, .05, "R,X,TH,PI,SIGMA= .003  .015  25  3.1416  .05 "},
      // A wider tube and a steeper contact angle: forces of tenths of a newton.
      {".1, .5, 70., 3.1416, .5", .1, .5, 70, .5, "R,X,TH,PI,SIGMA= .1  .5  70  3.1416  .5 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Run run = support::run(programs::dropletforce, {c.data});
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
      EXPECT_NEAR(n[1], net_force(c.r, c.x, c.th, c.sigma, i), 0.5e-6 + 1e-7);
      EXPECT_EQ(row.substr(row.size() - 2), "  ");
    }
  }
}

}  // namespace
