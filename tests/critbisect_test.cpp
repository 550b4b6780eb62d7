// Critical depth by 14 halvings of [0, 100].
#include <cmath>

#include "tests/models/critbisect.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr double kWidth = 100.0 / 16384.0;  // the final bracket: 100 / 2^14

double printed_ycr(const support::Run& run) {
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back().rfind("YCR=", 0), 0u);
  return numbers_in(lines.back()).at(0);
}

TEST(Critbisect, PrintedDepthBracketsTheCriticalFlowCondition) {
  double ycr = printed_ycr(support::run(programs::critbisect));
  models::Critbisect channel = models::Critbisect::from(support::data_of(programs::critbisect));
  // The final bracket [YCR - w/2, YCR + w/2] holds the sign change of FC.
  EXPECT_LT(channel.critical_flow(ycr - kWidth / 2), 0);
  EXPECT_GT(channel.critical_flow(ycr + kWidth / 2), 0);
}

TEST(Critbisect, RectangularChannelMatchesTheClosedForm) {
  // M = 0: yc = (Q^2 / (G B^2))^(1/3).
  support::DataLines data = support::with_item(support::data_of(programs::critbisect), 0, 2, "0");
  support::Run run = support::run(programs::critbisect, data);
  EXPECT_EQ(run.status, 0);
  models::Critbisect rect = models::Critbisect::from(data);
  EXPECT_NEAR(printed_ycr(run), std::cbrt(rect.Q * rect.Q / (rect.G * rect.B * rect.B)), kWidth / 2 + 1e-6);
}

TEST(Critbisect, DepthsOutsideTheBracketPinToItsEnds) {
  struct Case {
    const char* data;
    float printed;
  } cases[] = {
      {"1E6,1,0,9.8", 100.0f - 100.0f / 32768.0f},  // critical depth about 4673: only YL moves
      {"1E-6,2,0,9.8", 100.0f / 32768.0f},          // critical depth below 100/2^14: only YU moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    support::Run run = support::run(programs::critbisect, {c.data});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out).at(3), "YCR=" + console::free_format(c.printed));
  }
}

TEST(Critbisect, ZeroFlowAreaAtATestedDepthIsADivisionByZero) {
  // B + M*Y = 0 at the first tested depth, 50.
  support::Run run = support::run(programs::critbisect, {"8,-50,1,9.8"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(lines_of(run.out).size(), 3u);
  EXPECT_EQ(lines_of(run.out).at(2), "Q,B,M,G= 8 -50  1  9.8 ");
  EXPECT_EQ(run.err, "critbisect: Division by zero\n");
}

}  // namespace
