// Hydraulic jump in a trapezoidal channel: critical depth, conjugate depth,
// velocities, head loss and power.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/trapjump.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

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
  models::Trapjump ch = models::Trapjump::from(support::data_of(programs::trapjump));
  double h = 16.0 / 32768.0;
  EXPECT_GT(ch.critical_excess(r.yc - h), 0);
  EXPECT_LT(ch.critical_excess(r.yc + h), 0);
}

TEST(Trapjump, DepthsHaveEqualMomentumAndTheLossIsTheDropOfEnergy) {
  Report r = report_of(support::run(programs::trapjump));
  ASSERT_EQ(r.results.size(), 6u);
  models::Trapjump ch = models::Trapjump::from(support::data_of(programs::trapjump));
  double y1 = std::round(r.yc * 2048) / 4096;  // Y1 in full, from the line "Y1,YC="
  double y2 = r.results[1], v1 = r.results[2], v2 = r.results[3], loss = r.results[4], power = r.results[5];
  EXPECT_NEAR(r.results[0], y1, 0.0005);

  // The conjugate depth lies within 2*YC/2^15 of the 15th tested depth,
  // which is printed to 0.0005.
  double h = 2 * r.yc / 32768 + 0.0005;
  double m1 = ch.momentum(y1);
  EXPECT_LT(ch.momentum(y2 - h), m1);
  EXPECT_GT(ch.momentum(y2 + h), m1);

  // Velocities Q/A; the loss is E1 - E2 (its slope in Y2 is Fr2^2 - 1,
  // below 1 in size, so Y2's last digit moves it by at most 0.0005).
  EXPECT_NEAR(v1, ch.velocity(y1), 0.0006);
  double dv2 = ch.Q * (ch.B + 2 * ch.M * y2) / std::pow(ch.area(y2), 2);  // |dV2/dY2|
  EXPECT_NEAR(v2, ch.velocity(y2), 0.0005 * dv2 + 0.0006);
  EXPECT_NEAR(loss, ch.energy(y1) - ch.energy(y2), 0.0011);
  EXPECT_NEAR(power, ch.GAM * ch.Q * loss / 1000, ch.GAM * ch.Q * 0.0005 / 1000 + 0.0006);
}

TEST(Trapjump, DepthsBeyondTheBracketsPinJustBelowTheirUpperEnds) {
  // Q = 1E6: the critical depth lies far above 16, so every pass raises the
  // lower end and YC = 16 - 16/2^15; the conjugate depth lies far above
  // 3*YC, so Y2 = 3*YC - 2*YC/2^15. Y2 shows in full through V2 = Q/A2.
  support::DataLines data = support::with_item(support::data_of(programs::trapjump), 0, 1, "1E6");
  support::Run run = support::run(programs::trapjump, data);
  EXPECT_EQ(run.status, 0) << run.err;
  Report r = report_of(run);
  ASSERT_EQ(r.results.size(), 6u);
  EXPECT_EQ(r.yc_text, " 15.99951 ");
  expect_fifteen_critical_passes(r);

  models::Trapjump ch = models::Trapjump::from(data);
  double yc = 16 - 16.0 / 32768;
  double a2 = ch.Q / r.results[3];
  double y2 = (-ch.B + std::sqrt(ch.B * ch.B + 4 * ch.M * a2)) / (2 * ch.M);  // the depth of area A2
  // 14 or 16 passes would leave Y2 at least 4.8E-4 away.
  EXPECT_NEAR(y2, 3 * yc - 2 * yc / 32768, 1e-4);
}

// The rows a run on `data` recorded of series `k`, and its report.
std::vector<console::RecordedRow> recorded(const support::DataLines& data, std::size_t k, std::string& out) {
  std::vector<console::DataLine> lines;
  for (std::size_t i = 0; i < data.size(); ++i) lines.push_back({data[i], static_cast<int>(i + 1)});
  std::vector<console::RecordedRow> rows, found;
  std::ostringstream text, err;
  console::Console console(console::DataList(std::move(lines), "DATA"), text, support::fixed_clock, [] {});
  console.record_rows_to(&rows);
  EXPECT_EQ(console::run_program(programs::trapjump, console, err), 0) << err.str();
  out = text.str();
  for (const console::RecordedRow& row : rows)
    if (row.series == &programs::trapjump.series[k]) found.push_back(row);
  return found;
}

TEST(Trapjump, EachSearchEndsAtTheDepthItPrints) {
  // The built-in data, and a discharge whose depths lie beyond both brackets.
  for (const support::DataLines& data :
       {support::data_of(programs::trapjump), support::with_item(support::data_of(programs::trapjump), 0, 1, "1E6")}) {
    SCOPED_TRACE(data[0]);
    std::string out;
    std::vector<console::RecordedRow> critical = recorded(data, 1, out);
    std::vector<console::RecordedRow> conjugate = recorded(data, 0, out);
    ASSERT_EQ(critical.size(), 15u);
    ASSERT_EQ(conjugate.size(), 15u);
    Report r = report_of(support::run(programs::trapjump, data));
    float yc = critical.back().values[1];
    EXPECT_EQ(r.yc_text, console::free_format(yc));
    EXPECT_EQ(r.y1_text, console::free_format(0.5f * yc));
    // Y1,Y2, VI, V2, LOSS, POWER= and six fields of "###.### ": Y2 is the second.
    std::string line = lines_of(out).at(5);
    EXPECT_EQ(line.substr(27 + 8, 8), console::format_with(console::parse_template("###.### "), conjugate.back().values[1]));
    for (std::size_t i = 0; i < 15; ++i) {
      EXPECT_EQ(critical[i].values[0], i + 1);
      EXPECT_EQ(conjugate[i].values[0], i + 1);
    }
  }
}

TEST(Trapjump, TheLastConjugateDepthTestedHasTheMomentumBeforeTheJump) {
  std::string out;
  support::DataLines data = support::data_of(programs::trapjump);
  std::vector<console::RecordedRow> critical = recorded(data, 1, out);
  std::vector<console::RecordedRow> conjugate = recorded(data, 0, out);
  ASSERT_FALSE(critical.empty());
  ASSERT_FALSE(conjugate.empty());
  models::Trapjump ch = models::Trapjump::from(data);
  double yc = critical.back().values[1];
  double y2 = conjugate.back().values[1];
  // Within the last bracket, 2 YC/2^15 wide, times dM/dY = A at Y2.
  EXPECT_NEAR(conjugate.back().values[2], ch.momentum(0.5 * yc), ch.area(y2) * 2 * yc / 32768 + 1e-4);
  EXPECT_NEAR(conjugate.back().values[2], ch.momentum(y2), 1e-4);
}

}  // namespace
