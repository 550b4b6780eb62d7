// junctionreservoirs: the junction elevation that balances the discharges,
// solved to 1e-12 with the program's explicit discharge relation, and beside
// it with Colebrook-White.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/junctionreservoirs.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

namespace pipe_flow = accurate::pipe_flow;

using Problem = accurate::JunctionReservoirs;

// The data items in the order the program reads them, as singles.
Problem from(const std::vector<std::string>& lines) {
  models::Items items(lines);
  Problem j;
  j.N = static_cast<int>(items.single());
  for (double* item : {&j.G, &j.KVIS}) *item = items.single();
  items.single();  // II, echoed only
  for (int i = 0; i < j.N; ++i) {
    double l = items.single(), d = items.single(), eps = items.single();
    j.pipe.push_back({l, d, eps});
    j.Z.push_back(items.single());
  }
  j.scale.assign(j.N, 1.0);
  return j;
}

std::vector<Row> rows(const Report& report) {
  const Printed printed_hj = report.number(7, 0);
  const Printed printed_q1 = report.number(10, 1);  // 1, Q(1), 2, Q(2), 3, Q(3)

  const Problem pr = from(support::data_of(programs::junctionreservoirs));
  double hj = pr.junction();

  // 15 halvings of [min(1, lowest Z), max(-1, highest Z)] = [1, 30]: the last
  // midpoint, which is printed, is the centre of a bracket 29/2^14 wide
  // around the root, and its own rounding to single moves it by one more
  // rounding. The sum S is formed in single: about four roundings of each
  // discharge (its coefficients, SDH, QPIPE's result) and one for each
  // addition; a sign decision can go wrong only within noise/slope of the root.
  double w = (30.0 - 1.0) / std::pow(2.0, 15);
  double noise = 3 * single_ulp(std::fabs(pr.inflow(0, hj)));
  for (int i = 0; i < pr.N; ++i) noise += 4 * single_ulp(std::fabs(pr.inflow(i, hj)));
  double dh = 1e-6, slope = (pr.sum(hj + dh) - pr.sum(hj - dh)) / (2 * dh);
  double reach = w + single_ulp(hj) + noise / std::fabs(slope);
  double hj_tolerance = reach + half_unit_free(printed_hj.value);

  Row elevation;
  elevation.program = "junctionreservoirs";
  elevation.quantity = "junction elevation HJ";
  elevation.printed = printed_hj;
  elevation.accurate = hj;
  elevation.tolerance = hj_tolerance;
  elevation.reason =
      "15 halvings of [1, 30]: the last midpoint lies within 0.0009 of the root, so 2-3 decimals are right";
  elevation.why =
      "the last midpoint's reach (29/2^15, one single rounding, and single-precision noise in the "
      "sum over its slope), and half a unit of the 7th printed digit";

  double q1 = pr.inflow(0, hj);
  Row discharge;
  discharge.program = "junctionreservoirs";
  discharge.quantity = "discharge Q(1) of the highest reservoir";
  discharge.printed = printed_q1;
  discharge.accurate = q1;
  discharge.tolerance = std::fmax(std::fabs(pr.inflow(0, hj - reach) - q1), std::fabs(pr.inflow(0, hj + reach) - q1)) +
                        4 * single_ulp(q1) + half_unit_decimals(3);
  discharge.reason = "taken at the last midpoint, whose 0.0009 moves it by 1E-04; printed to 3 decimals";
  discharge.why =
      "the discharge over the last midpoint's reach about the root, four single roundings, "
      "and half a unit of the template's 3rd decimal";

  // The same network with Colebrook-White. The explicit relation's deviation
  // from it, measured for each pipe over losses within a factor 1.2 of the
  // solution's: the common ratio of the constants, which scales every inflow
  // alike and so leaves the balance where it is, and a residual within
  // band[i]. The sum falls as the junction rises and is monotone in each
  // pipe's discharge; where the bands hold the Colebrook-White solution's
  // losses, its root therefore lies among the roots with each residual at one
  // end of its band.
  Problem cw = pr;
  cw.colebrook = true;
  double hj_cw = cw.junction();
  std::vector<pipe_flow::Band> band(pr.N);
  for (int i = 0; i < pr.N; ++i) {
    double h = std::fabs(pr.Z[i] - hj);
    band[i] = pipe_flow::discharge_band(pr.pipe[i], pr.G, pr.KVIS, h / 1.2, h * 1.2);
  }
  // The bands must hold the Colebrook-White losses for the bound to hold.
  for (int i = 0; i < pr.N; ++i) {
    if (!pipe_flow::within_factor(std::fabs(pr.Z[i] - hj_cw), std::fabs(pr.Z[i] - hj), 1.2)) {
      throw std::logic_error("junctionreservoirs: the Colebrook-White solution lies outside the measured bands");
    }
  }
  double model = pipe_flow::corner_bound(pr.N, hj, [&](const std::vector<double>& sign) {
    Problem p = pr;
    for (int i = 0; i < pr.N; ++i) p.scale[i] = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band[i].end(sign[i])));
    return p.junction();
  });

  char reason[512];
  std::snprintf(reason, sizeof reason,
                "a modelling difference: the explicit discharge relation is Colebrook-White's closed form with "
                "rounded constants; the viscous constant 1.784 (for 1.7748) lowers the junction by %.4f",
                hj_cw - hj);
  Row colebrook;
  colebrook.program = "junctionreservoirs";
  colebrook.quantity = "junction elevation HJ, Colebrook-White";
  colebrook.printed = printed_hj;
  colebrook.accurate = hj_cw;
  colebrook.tolerance = hj_tolerance + model;
  colebrook.reason = reason;
  colebrook.why =
      "the explicit row's tolerance plus the spread of the explicit network's root when each pipe's "
      "discharge is moved by its deviation from Colebrook-White, measured over losses within a factor "
      "1.2 of the solution's (the common constant ratio exactly, the residual at either end of its band)";
  return {elevation, discharge, colebrook};
}

}  // namespace

ACCURACY_ROWS(junctionreservoirs, rows);

}  // namespace accuracy
