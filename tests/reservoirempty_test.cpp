// Time for a reservoir emptying through a long pipe to fall to a head of 20.
#include <cmath>
#include <string>
#include <vector>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

constexpr double kG = 32.2, kL = 1000;

// The same two equations, (L/g) dv/dt = h - (1/2g + C1) v^2 and
// dh/dt = -0.01 v, by the classical fourth-order scheme in steps of 0.01 s,
// from velocity v0 and head h0: the head at time t_end, or (t_end < 0) the
// time at which the head first falls to 20.
double accurate(double v0, double h0, double hf, double t_end) {
  const double c3 = 1 / (2 * kG) + (hf - v0 * v0 / (2 * kG)) / (v0 * v0);
  // The state is {h, v}.
  auto rates = [&](double, const accuracy::State& s) {
    return accuracy::State{-0.01 * s[1], (s[0] - c3 * s[1] * s[1]) * kG / kL};
  };
  const double dt = 0.01;
  accuracy::State s{h0, v0};
  for (int n = 1;; ++n) {
    double before = s[0];
    s = accuracy::rk4_step(rates, (n - 1) * dt, s, dt);
    double h = s[0];
    if (t_end >= 0 && n * dt >= t_end - 1e-9) return h;
    if (t_end < 0 && h < 20) return (n - (20 - h) / (before - h)) * dt;
  }
}

double printed_time(const support::Run& run) {
  std::string line = lines_of(run.out).back();
  EXPECT_EQ(line.rfind("T=", 0), 0u);
  return numbers_in(line.substr(2)).at(0);
}

TEST(Reservoirempty, TimeToHeadTwentyMatchesAnAccurateIntegration) {
  struct Case {
    const char* data;
    double hf;
  } cases[] = {
      {" 8.02,35.52,20.,32.2,1000", 20},  // 165.67735 s
      // HF changes the pipe loss, not the end head 20.
      {" 8.02,35.52,25.,32.2,1000", 25},
      {" 8.02,35.52,15.,32.2,1000", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Run run = support::run(programs::reservoirempty, {c.data});
    ASSERT_EQ(run.status, 0);
    double t = printed_time(run), exact = accurate(8.02, 35.52, c.hf, -1);
    // Heun at 5 s is 0.02 to 0.04 s late on these (halving the step cuts that
    // to a sixth); two decimals printed.
    EXPECT_NEAR(t, exact, 0.05 + 0.005);
    // The interpolated time lies within the last 5-second step, the one in
    // which the head really falls through 20.
    EXPECT_EQ(std::floor(t / 5), std::floor(exact / 5));
  }
  EXPECT_NEAR(accurate(8.02, 35.52, 20, -1), 165.67735, 1e-5);
}

TEST(Reservoirempty, HeadAlreadyBelowTwentyTakesOneStepAndLooksBack) {
  // One step from 19.5, then the line through the two heads of that step
  // reaches 20 before the start: T = 5 (H0 - 20) / (H0 - H(5)) < 0.
  support::Run run = support::run(programs::reservoirempty, {" 8.02,19.5,20.,32.2,1000"});
  ASSERT_EQ(run.status, 0);
  double t = printed_time(run);
  double back = 5 * (19.5 - 20) / (19.5 - accurate(8.02, 19.5, 20, 5));
  EXPECT_LT(t, 0);
  EXPECT_NEAR(t, back, 0.005 + 1e-3);
  EXPECT_EQ(lines_of(run.out).back(), "T=  -6.27 SECONDS");
}

TEST(Reservoirempty, FaultsStopTheRunAndKeepTheReport) {
  struct Case {
    const char* data;
    const char* out;
    const char* err;
  } cases[] = {
      {" 8.02,35.52,20.,32.2,0", "\nEXAMPLE 3.11-14 EMPTYING OF RESERVOIR\n\n\nV0,H,HF,G,L= 8.02  35.52  20  32.2  0 \n",
       "reservoirempty: Division by zero\n"},
      {" 0,35.52,20.,32.2,1000", "\nEXAMPLE 3.11-14 EMPTYING OF RESERVOIR\n\n\nV0,H,HF,G,L= 0  35.52  20  32.2  1000 \n",
       "reservoirempty: Division by zero\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Run run = support::run(programs::reservoirempty, {c.data});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.out);
  }
}

}  // namespace
