// Three pipes in parallel sharing one head loss: exactly 15 bisection steps
// on its square root, from a bracket built from pipe 1 alone.
#include <algorithm>
#include <cmath>

#include "tests/pipe_flow.h"
#include "tests/support/run.h"

namespace {

using pipe_flow::single;
using support::lines_of;
using support::numbers_in;

const std::string kHead =
    "\nEXAMPLE 6.5-2 SOLUTION OF PARALLEL PIPE PROBLEMS\n"
    "\nN,QQ,RH0,KVIS= 3  12  2  .00003 \n"
    "\nPA,ZA,ZB,6,II= 80  100  80  32.2  15 \n\n";

// The built-in problem in double precision.
struct Problem {
  double qq = 12, rho = 2, nu = single(.00003), pa = 80, za = 100, zb = 80, g = single(32.2);
  std::vector<pipe_flow::Pipe> pipes = {
      {3000, 1, single(.001)}, {2000, single(.6667), single(.0001)}, {4000, single(1.3333), single(.0008)}};

  double q(std::size_t i, double s) const { return pipe_flow::discharge(pipes[i], g, nu, s * s); }
  double total(double s) const {
    double sum = 0;
    for (std::size_t i = 0; i < pipes.size(); ++i) sum += q(i, s);
    return sum;
  }
  // Pipe 1 alone carrying QQ with f = 0.02: the upper end of the bracket on the
  // square root of the head loss.
  double smax() const {
    const pipe_flow::Pipe& p = pipes[0];
    return std::sqrt(single(.02) * p.l * qq * qq / (single(1.5708) * g * std::pow(p.d, 5)));
  }
};

TEST(Parallelpipes, Golden) {
  EXPECT_TRUE(support::matches_golden(support::run(programs::parallelpipes), "parallelpipes"));
}

TEST(Parallelpipes, DischargesShareOneHeadLossAndSumToTheTotal) {
  std::vector<std::string> lines = lines_of(support::run(programs::parallelpipes).out);
  ASSERT_EQ(lines.size(), 16u);
  Problem pr;
  double root = pipe_flow::root([&](double s) { return pr.total(s) - pr.qq; }, 1e-3, pr.smax());
  // 15 halvings of [0, sqrt(HF1)]; the result is the midpoint of the final
  // bracket, within delta of the root.
  double delta = pr.smax() / std::pow(2.0, 16);

  std::vector<double> first = numbers_in(lines[11]);
  ASSERT_EQ(first.size(), 3u);
  double hff = first[1];
  // HFF to 7 digits: 5E-06, about 6E-07 in its square root.
  EXPECT_NEAR(std::sqrt(hff), root, delta + 1e-6);
  double sum = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    std::vector<double> row = numbers_in(lines[11 + i]);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], i + 1);
    EXPECT_EQ(row[1], hff);  // one head loss for every pipe
    // The discharge at a square root within delta of the root, to 7 digits.
    double lo = pr.q(i, root - delta), hi = pr.q(i, root + delta);
    EXPECT_GE(row[2], lo - 2e-6);
    EXPECT_LE(row[2], hi + 2e-6);
    sum += row[2];
  }
  double allowed = std::max(pr.qq - pr.total(root - delta), pr.total(root + delta) - pr.qq);
  EXPECT_NEAR(sum, pr.qq, allowed + 6e-6);

  // PB from the energy balance, to 3 decimals plus the head loss's tolerance.
  std::vector<double> pb = numbers_in(lines[15]);
  ASSERT_EQ(pb.size(), 1u);
  double per_foot = pr.rho * pr.g / 144;
  EXPECT_NEAR(pb[0], (pr.za - pr.zb - root * root) * per_foot + pr.pa, 0.0005 + per_foot * 2 * root * (delta + 1e-6));
}

TEST(Parallelpipes, ARootAboveTheBracketPinsTheResultToItsUpperEnd) {
  // One rough pipe (f about 0.038, not 0.02): its true head loss lies above
  // HF1, every step raises SMIN, and HFF ends just below HF1.
  support::Run run = support::run(programs::parallelpipes,
                                  {" 1, 12.,2.,  .00003,  80.,100.,80.,32.2, 15", " 3000.,1.,.01"});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 12u);
  std::vector<double> row = numbers_in(lines[9]);
  ASSERT_EQ(row.size(), 3u);
  Problem pr;
  pr.pipes = {{3000, 1, single(.01)}};
  double pinned = pr.smax() * (1 - std::pow(2.0, -16));
  EXPECT_NEAR(row[1], pinned * pinned, 1e-5);
  EXPECT_LT(row[2], 0.8 * pr.qq);  // carries far less than QQ
}

TEST(Parallelpipes, FaultsStopTheRunAndKeepTheOutput) {
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven.append(i ? "," : " ").append("3000.,1.,.001");
  struct Case {
    const char* what;
    std::vector<std::string> data;
    std::string err;
  } cases[] = {
      {"N = 11", {" 11, 12.,2.,  .00003,  80.,100.,80.,32.2, 15", eleven},
       "parallelpipes: Subscript out of range (subscript 11)\n"},
      {"the pipe line missing", {" 3, 12.,2.,  .00003,  80.,100.,80.,32.2, 15"}, "parallelpipes: Out of DATA\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Run run = support::run(programs::parallelpipes, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    std::string head = kHead;
    if (c.data[0][2] == '1') head.replace(head.find("= 3 "), 4, "= 11 ");
    EXPECT_EQ(run.out, head);  // all pipes are read before any is echoed
  }
}

}  // namespace
