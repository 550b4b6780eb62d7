// One pipe with friction and minor losses: exactly four passes of successive
// substitution on the friction factor.
#include <cmath>

#include "tests/pipe_flow.h"
#include "tests/support/run.h"

namespace {

using pipe_flow::single;
using support::lines_of;
using support::numbers_in;

// The built-in problem in double precision.
const pipe_flow::Pipe kPipe{20000, 2, single(.0004)};
const double kNu = single(.00002), kHf = 120, kK = 14, kG = single(32.2), kPi = single(3.1416);

struct Row {
  double f, q, r;
};

std::vector<Row> printed_rows() {
  support::Run run = support::run(programs::minorlosses);
  std::vector<std::string> lines = lines_of(run.out);
  EXPECT_EQ(lines.size(), 14u);
  std::vector<Row> rows;
  for (std::size_t k = 10; k < lines.size(); ++k) {
    std::vector<double> n = numbers_in(lines[k]);
    EXPECT_EQ(n.size(), 3u);
    if (n.size() == 3) rows.push_back({n[0], n[1], n[2]});
  }
  return rows;
}

TEST(Minorlosses, EachRowSatisfiesTheFrictionFactorRelationForItsReynoldsNumber) {
  std::vector<Row> rows = printed_rows();
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // F to 5 decimals; R's 2 decimals move the relation by far less.
    EXPECT_NEAR(rows[k].f, pipe_flow::friction_factor(kPipe.eps / kPipe.d, rows[k].r), 5e-6 + 1e-9);
  }
}

TEST(Minorlosses, RowsFollowTheSubstitutionInDoublePrecision) {
  std::vector<Row> rows = printed_rows();
  ASSERT_EQ(rows.size(), 4u);
  double f = 0.022;  // the data's starting factor
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // The friction part of the loss, HF = (f L/D + K) V^2/(2 g), then the discharge at it.
    double h = kHf / (1 + kK * kPipe.d / (f * kPipe.l));
    double q = pipe_flow::discharge(kPipe, kG, kNu, h);
    double r = 4 * q / (kPi * kNu * kPipe.d);
    f = pipe_flow::friction_factor(kPipe.eps / kPipe.d, r);
    EXPECT_NEAR(rows[k].q, q, 0.0005 + 1e-6);
    // R to 2 decimals, and a few single roundings (1E-06 relative) on the way.
    EXPECT_NEAR(rows[k].r, r, 0.005 + 1e-6 * r);
    EXPECT_NEAR(rows[k].f, f, 5e-6 + 1e-9);
  }
}

}  // namespace
