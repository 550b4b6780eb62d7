// Hydraulic jump in a trapezoidal channel: critical depth, conjugate depth,
// velocities, head loss and power.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The jump's channel in double precision, written independently.
struct Channel {
  double G, Q, B, M;
  double area(double y) const { return (M * y + B) * y; }
  // Q^2 T - G A^3: positive below the critical depth.
  double critical(double y) const { return Q * Q * (B + 2 * M * y) - G * std::pow(area(y), 3); }
  // Momentum function: first moment of the area plus Q^2/(G A).
  double momentum(double y) const { return y * y * B / 2 + y * y * y * M / 3 + Q * Q / (G * area(y)); }
  double energy(double y) const { return y + std::pow(Q / area(y), 2) / (2 * G); }
};

const Channel kBuiltIn{9.806, 16, 4, 0.4};

struct Report {
  std::string y1_text, yc_text;  // the two numbers of "Y1,YC=" as printed
  double yc = 0;
  std::vector<double> results;  // Y1, Y2, V1, V2, LOSS, POWER
};

Report report_of(const support::Run& run) {
  std::vector<std::string> lines = lines_of(run.out);
  Report r;
  EXPECT_EQ(lines.size(), 6u);
  if (lines.size() != 6) return r;
  EXPECT_EQ(lines[4].rfind("Y1,YC=", 0), 0u);
  std::string values = lines[4].substr(6);
  std::size_t split = values.find(' ', 1);
  r.y1_text = values.substr(0, split + 1);
  r.yc_text = values.substr(split + 1);
  r.yc = numbers_in(values).at(1);
  EXPECT_EQ(lines[5].rfind("Y1,Y2, VI, V2, LOSS, POWER=", 0), 0u);
  r.results = numbers_in(lines[5].substr(27));
  EXPECT_EQ(r.results.size(), 6u);
  return r;
}

// After exactly 15 passes over [0, 16] the critical depth is the midpoint
// of a 14th bracket: an odd multiple of 16/2^15 = 2^-11.
void expect_fifteen_critical_passes(const Report& r) {
  double k = std::round(r.yc * 2048);
  EXPECT_EQ(std::fmod(k, 2), 1) << "YC*2048 = " << k;
  EXPECT_EQ(r.yc_text, console::free_format(static_cast<float>(k / 2048)));
  EXPECT_EQ(r.y1_text, console::free_format(static_cast<float>(k / 4096)));  // exactly half
}

TEST(Trapjump, CriticalDepthIsTheFifteenthMidpointAndY1ItsHalf) {
  Report r = report_of(support::run(programs::trapjump));
  expect_fifteen_critical_passes(r);
  // The 15th tested depth is within half the 14th bracket, 16/2^15, of the root.
  double h = 16.0 / 32768.0;
  EXPECT_GT(kBuiltIn.critical(r.yc - h), 0);
  EXPECT_LT(kBuiltIn.critical(r.yc + h), 0);
}

TEST(Trapjump, DepthsHaveEqualMomentumAndTheLossIsTheDropOfEnergy) {
  Report r = report_of(support::run(programs::trapjump));
  ASSERT_EQ(r.results.size(), 6u);
  double y1 = std::round(r.yc * 2048) / 4096;  // Y1 in full, from the line "Y1,YC="
  double y2 = r.results[1], v1 = r.results[2], v2 = r.results[3], loss = r.results[4], power = r.results[5];
  EXPECT_NEAR(r.results[0], y1, 0.0005);

  // The conjugate depth lies within 2*YC/2^15 of the 15th tested depth,
  // which is printed to 0.0005.
  double h = 2 * r.yc / 32768 + 0.0005;
  double m1 = kBuiltIn.momentum(y1);
  EXPECT_LT(kBuiltIn.momentum(y2 - h), m1);
  EXPECT_GT(kBuiltIn.momentum(y2 + h), m1);

  // Velocities Q/A; the loss is E1 - E2 (its slope in Y2 is Fr2^2 - 1,
  // below 1 in size, so Y2's last digit moves it by at most 0.0005).
  EXPECT_NEAR(v1, kBuiltIn.Q / kBuiltIn.area(y1), 0.0006);
  double dv2 = kBuiltIn.Q * (kBuiltIn.B + 2 * kBuiltIn.M * y2) / std::pow(kBuiltIn.area(y2), 2);  // |dV2/dY2|
  EXPECT_NEAR(v2, kBuiltIn.Q / kBuiltIn.area(y2), 0.0005 * dv2 + 0.0006);
  EXPECT_NEAR(loss, kBuiltIn.energy(y1) - kBuiltIn.energy(y2), 0.0011);
  EXPECT_NEAR(power, 9806 * 16 * loss / 1000, 9806 * 16 * 0.0005 / 1000 + 0.0006);
}

TEST(Trapjump, DepthsBeyondTheBracketsPinJustBelowTheirUpperEnds) {
  // Q = 1E6: the critical depth lies far above 16, so every pass raises the
  // lower end and YC = 16 - 16/2^15; the conjugate depth lies far above
  // 3*YC, so Y2 = 3*YC - 2*YC/2^15. Y2 shows in full through V2 = Q/A2.
  support::Run run = support::run(programs::trapjump, {"9.806,1E6,4.,.4,9806."});
  EXPECT_EQ(run.status, 0) << run.err;
  Report r = report_of(run);
  ASSERT_EQ(r.results.size(), 6u);
  EXPECT_EQ(r.yc_text, " 15.99951 ");
  expect_fifteen_critical_passes(r);

  double yc = 16 - 16.0 / 32768;
  double a2 = 1E6 / r.results[3];
  double y2 = (-4 + std::sqrt(16 + 4 * 0.4 * a2)) / (2 * 0.4);
  // 14 or 16 passes would leave Y2 at least 4.8E-4 away.
  EXPECT_NEAR(y2, 3 * yc - 2 * yc / 32768, 1e-4);
}

}  // namespace
