// One pipe with friction and minor losses: exactly four passes of successive
// substitution on the friction factor.
#include <cmath>
#include <sstream>

#include "tests/models/minorlosses.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in problem in double precision.
models::Minorlosses built_in_problem() { return models::Minorlosses::from(support::data_of(programs::minorlosses)); }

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

TEST(Minorlosses, RecordedPassesAreThePrintedRows) {
  std::vector<console::RecordedRow> rows;
  std::ostringstream out, err;
  console::Console console(console::DataList(programs::minorlosses.data), out, support::fixed_clock, [] {});
  console.record_rows_to(&rows);
  EXPECT_EQ(console::run_program(programs::minorlosses, console, err), 0);
  std::vector<std::string> lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 14u);
  ASSERT_EQ(rows.size(), 4u);
  using console::format_with, console::parse_template;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const std::vector<float>& v = rows[k].values;
    EXPECT_EQ(v[0], static_cast<float>(k + 1));
    EXPECT_EQ(lines[10 + k], format_with(parse_template("   ##.#####"), v[1]) +
                                 format_with(parse_template("   ###.### "), v[2]) +
                                 format_with(parse_template("  #######.##"), v[3]));
  }
}

TEST(Minorlosses, EachRowSatisfiesTheFrictionFactorRelationForItsReynoldsNumber) {
  std::vector<Row> rows = printed_rows();
  ASSERT_EQ(rows.size(), 4u);
  const pipe_flow::Pipe pipe = built_in_problem().pipe;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // F to 5 decimals; R's 2 decimals move the relation by far less.
    EXPECT_NEAR(rows[k].f, pipe_flow::friction_factor(pipe.eps / pipe.d, rows[k].r), 5e-6 + 1e-9);
  }
}

TEST(Minorlosses, RowsFollowTheSubstitutionInDoublePrecision) {
  std::vector<Row> rows = printed_rows();
  ASSERT_EQ(rows.size(), 4u);
  const models::Minorlosses pr = built_in_problem();
  std::vector<double> f = pr.passes(4);  // from the data's starting factor
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // Row k: the discharge at the friction part of the loss for the factor
    // before it, its Reynolds number, and the factor that follows.
    double q = pr.q(f[k]), r = pr.re(q);
    EXPECT_NEAR(rows[k].q, q, 0.0005 + 1e-6);
    // R to 2 decimals, and a few single roundings (1E-06 relative) on the way.
    EXPECT_NEAR(rows[k].r, r, 0.005 + 1e-6 * r);
    EXPECT_NEAR(rows[k].f, f[k + 1], 5e-6 + 1e-9);
  }
}

}  // namespace
