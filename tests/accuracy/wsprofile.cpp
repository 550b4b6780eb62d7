// wsprofile: the critical depth (Q^2 T = g A^3) and the normal depth by
// Manning, both to 1e-12; the water-surface distances by fine adaptive
// quadrature of dx/dy = (1 - Fr^2)/(S0 - Sf) from the control depth.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/wsprofile.h"
#include "tests/models/items.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

using Channel = accurate::WsChannel;

// The data sets in the order the program reads them, numbers as decimals.
std::vector<Channel> sets_of(const std::vector<std::string>& lines) {
  models::Items items(lines);
  std::vector<Channel> out;
  while (!items.exhausted()) {
    Channel s{items.text(),    items.decimal(), items.decimal(), items.decimal(),
              items.decimal(), items.decimal(), items.decimal(), items.decimal()};
    out.push_back(s);
  }
  return out;
}

using accurate::distance_roundoff;

// The report, one block per data set (from "SI UNITS" to the next), as the
// line numbers of the report.
std::vector<std::vector<std::size_t>> blocks_of(const Report& report) {
  std::vector<std::vector<std::size_t>> blocks;
  for (std::size_t line = 0; line < report.lines().size(); ++line) {
    if (report.lines()[line] == "SI UNITS") blocks.emplace_back();
    if (!blocks.empty()) blocks.back().push_back(line);
  }
  return blocks;
}

// The block's line that starts with `label`.
std::size_t line_of(const Report& report, const std::vector<std::size_t>& block, const std::string& label) {
  for (std::size_t line : block)
    if (report.lines()[line].rfind(label, 0) == 0) return line;
  throw std::out_of_range("no line " + label);
}

// The last table row of a block (distance, depth, energy, F+M).
std::size_t last_row(const Report& report, const std::vector<std::size_t>& block) {
  std::size_t row = 0;
  for (std::size_t line : block) {
    const std::string& text = report.lines()[line];
    if (support::numbers_in(text).size() == 4 && text.rfind("    ", 0) == 0) row = line;
  }
  return row;
}

std::string fixed(double x, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, x);
  return buf;
}

std::vector<Row> rows(const Report& report) {
  std::vector<std::vector<std::size_t>> blocks = blocks_of(report);
  std::size_t depths1 = line_of(report, blocks.at(0), " NORMAL DEPTH=");  // YN, YC
  std::size_t depths3 = line_of(report, blocks.at(2), " NORMAL DEPTH=");
  const Printed printed_yn = report.number(depths1, 0), printed_yc = report.number(depths1, 1);
  const double printed_yn3 = report.number(depths3, 0).value;
  std::size_t end2 = last_row(report, blocks.at(1)), end3 = last_row(report, blocks.at(2));

  // Set 1 on the steep slope; sets 2 and 3 on the mild one.
  std::vector<Channel> sets = sets_of(support::data_of(programs::wsprofile));
  const Channel& steep = sets.at(0);
  Channel steep_exact = steep;
  steep_exact.e_p = 4.0 / 3;
  steep_exact.e_a = 10.0 / 3;
  const double yc = steep.critical_depth().value();
  const double yn = steep.normal_depth().value();
  const double yn_exact = steep_exact.normal_depth().value();
  std::vector<Row> out;

  Row normal;
  normal.program = "wsprofile";
  normal.quantity = "normal depth YN, set 1 (S0 = 0.025)";
  normal.printed = printed_yn;
  normal.accurate = yn;
  normal.tolerance = 40.0 / 65536 + half_unit_free(printed_yn.value) + 4 * single_ulp(yn);
  normal.reason = "15 halvings of [0, 40]: the last bracket is 0.0012 wide, so 3 decimals are right; with 4/3 and "
                  "10/3 instead of 1.333 and 3.333 the normal depth is " +
                  fixed(yn_exact, "%.8f") + ", " + fixed(std::fabs(yn_exact - yn), "%.6f") +
                  (yn_exact > yn ? " higher" : " lower");
  normal.why = "half the last bracket (40/2^16), half a unit of the 7th printed digit, single roundoff of 1 - Sf/S0";
  out.push_back(normal);

  Row critical;
  critical.program = "wsprofile";
  critical.quantity = "critical depth YC";
  critical.printed = printed_yc;
  critical.accurate = yc;
  critical.tolerance = 30.0 / 65536 + half_unit_free(printed_yc.value) + 4 * single_ulp(yc);
  critical.reason = "15 halvings of [0, 30]: the last bracket is 0.00092 wide, so 3 decimals are right";
  critical.why = "half the last bracket (30/2^16), half a unit of the 7th printed digit, single roundoff of 1 - Fr^2";
  out.push_back(critical);

  // Set 2: supercritical flow below a gate on the mild slope, from its
  // control depth down the channel to the critical depth (30 increments, no
  // passing of XL).
  {
    const Channel& mild = sets.at(1);
    const double yd = mild.YD, dy = (printed_yc.value - yd) / 30;
    Channel::Profile method = mild.simpson_profile(yd, 1, dy, 30);
    double accurate = models::integrate([&](double y) { return mild.dxdy(y); }, yd, yc, 1e-9);
    double bias = method.x_last - accurate;
    Row distance;
    distance.program = "wsprofile";
    distance.quantity = "set 2: distance from the depth .907 to the critical depth";
    distance.printed = report.number(end2, 0);
    distance.accurate = accurate;
    distance.tolerance = std::fabs(bias) + half_unit_decimals(1) + distance_roundoff(mild, method, dy);
    distance.reason = "Simpson's rule over 15 pairs of 0.058 m of depth is good to " + fixed(std::fabs(bias), "%.5f") +
                      " m here; the printed 0.1 m limits the result";
    distance.why = "Simpson bias of the same 15 pairs in double, half a unit of the printed decimal, a bound for the "
                   "single roundoff of the 45 dx/dy values and the 15 sums";
    out.push_back(distance);
  }

  // Set 3: subcritical flow above its control depth on the mild slope,
  // computed upstream toward the normal depth; the depth at its XL.
  {
    const Channel& mild = sets.at(2);
    const double yd = mild.YD;
    const double dy = (yd - printed_yn3) * 0.998 / 30;
    Channel::Profile method = mild.simpson_profile(yd, -1, dy, 30);
    auto upstream = [&](double y) { return -models::integrate([&](double t) { return mild.dxdy(t); }, yd, y, 1e-9); };
    double accurate = models::find_root([&](double y) { return upstream(y) - mild.XL; }, yd, 3);
    double bias = method.y_at_xl - accurate;
    double distance_bias = method.x_last - upstream(method.y_last);  // at the last full row
    Row depth;
    depth.program = "wsprofile";
    depth.quantity = "set 3: depth at the channel length 600";
    depth.printed = report.number(end3, 1);
    depth.accurate = accurate;
    depth.tolerance = std::fabs(bias) + half_unit_decimals(3) +
                      2 * std::fabs(dy) / method.pairs.back().dx * distance_roundoff(mild, method, dy) +
                      4 * single_ulp(accurate);
    depth.reason = "the depth between two rows is interpolated linearly over a pair of " +
                   fixed(2 * std::fabs(dy), "%.3f") + " m: " + fixed(std::fabs(bias), "%.4f") + " m too " +
                   (bias < 0 ? "low" : "high") + ", though Simpson's distances are good to " +
                   fixed(std::fabs(distance_bias), "%.1g") + " m";
    depth.why = "bias of the same Simpson pairs and linear interpolation in double, half a unit of the 3rd printed "
                "decimal, the distance roundoff bound times the pair's slope 2 DY/DX, single roundoff of the depth";
    out.push_back(depth);
  }
  return out;
}

}  // namespace

ACCURACY_ROWS(wsprofile, rows);

}  // namespace accuracy
