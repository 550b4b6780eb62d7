// pumpjunction: the pump discharge and junction head that balance the
// junction, solved to 1e-12 with the program's explicit friction relations,
// and beside them with Colebrook-White iterated to convergence.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/pumpjunction.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

namespace pipe_flow = accurate::pipe_flow;

using System = accurate::PumpJunction;

// The data items in the order the program reads them, as singles.
System from(const std::vector<std::string>& lines) {
  models::Items items(lines);
  System s;
  s.N = static_cast<int>(items.single());
  for (double* item : {&s.G, &s.KVIS}) *item = items.single();
  s.II = static_cast<int>(items.single());
  for (double* item : {&s.DQQ, &s.A0, &s.A1, &s.A2, &s.A3}) *item = items.single();
  for (int i = 0; i <= s.N; ++i) {
    s.Z.push_back(items.single());
    double l = items.single(), d = items.single(), eps = items.single();
    s.pipe.push_back({l, d, eps});
  }
  s.scale.assign(s.N + 1, 1.0);
  return s;
}

std::vector<Row> rows(const Report& report) {
  const double qmin = report.number(11, 3).value, qmax = report.number(11, 4).value;  // QQ, HJ, S, QMIN, QMAX
  const Printed printed_hj = report.number(13, 1);  // S, HJ
  const Printed printed_q0 = report.number(15, 0);  // Q(0) .. Q(4)

  const System sys = from(support::data_of(programs::pumpjunction));
  double q0 = sys.pump_discharge(qmax).value(), hj = sys.head(q0);

  // 20 halvings of [QMIN, QMAX] = [16, 24]: the last midpoint, which is
  // printed, is the centre of a bracket 8/2^19 wide around the root.
  double w = (qmax - qmin) / std::pow(2.0, 20);
  // The program forms the sum S in single: the head HJ carries about two
  // roundings (HPUMP's result and coefficients), which the reservoir pipes
  // turn into |dS/dHJ| times as much in S, and the five discharges and four
  // additions one each of at most the pump discharge's size. A sign decision
  // can go wrong only where the exact sum is smaller than that, within
  // noise/slope of the root.
  double dh = 1e-6, ds_dhj = 0;
  for (int j = 1; j <= sys.N; ++j) ds_dhj += (sys.inflow(j, hj + dh) - sys.inflow(j, hj - dh)) / (2 * dh);
  double noise = 2 * single_ulp(hj) * std::fabs(ds_dhj) + 9 * single_ulp(q0);
  double slope = (sys.balance(q0 + w) - sys.balance(q0 - w)) / (2 * w);
  double reach = w + noise / std::fabs(slope);
  double q0_tolerance = reach + half_unit_decimals(3);

  Row discharge;
  discharge.program = "pumpjunction";
  discharge.quantity = "pump discharge Q(0)";
  discharge.printed = printed_q0;
  discharge.accurate = q0;
  discharge.tolerance = q0_tolerance;
  discharge.reason =
      "bracket search in steps of 8, then 20 halvings: the last midpoint lies within 8E-06 of the root; "
      "printed to 3 decimals";
  discharge.why =
      "the last midpoint's reach (8/2^20, plus single-precision noise in the sum over its slope), "
      "and half a unit of the template's 3rd decimal";

  Row head;
  head.program = "pumpjunction";
  head.quantity = "head at junction HJ";
  head.printed = printed_hj;
  head.accurate = hj;
  head.tolerance = std::fmax(std::fabs(sys.head(q0 - reach) - hj), std::fabs(sys.head(q0 + reach) - hj)) +
                   2 * single_ulp(hj) + half_unit_free(printed_hj.value);
  head.reason =
      "the head at the last midpoint: the pump curve's slope (about -10 m per m^3/s) turns its 8E-06 into 8E-05";
  head.why =
      "the head over the last midpoint's reach about the root, two single roundings of HPUMP, "
      "and half a unit of the 7th printed digit";

  // The same network with Colebrook-White. The explicit relations' deviation
  // from it, measured over the operating band (Reynolds numbers within a
  // factor 1.1 of the solution's, losses within a factor 1.2): the pump
  // line's friction factor lies within band[0] of it; each pipe's discharge
  // is off by the common ratio of the constants and a residual within band[j].
  System cw = sys;
  cw.colebrook = true;
  double q0_cw = cw.pump_discharge(qmax).value();
  const pipe_flow::Pipe& p0 = sys.pipe[0];
  double re = q0 / (0.7854 * p0.d * sys.KVIS);
  std::vector<pipe_flow::Band> band(sys.N + 1);
  band[0] = pipe_flow::factor_band(p0.eps / p0.d, re / 1.1, re * 1.1);
  for (int j = 1; j <= sys.N; ++j) {
    double h = std::fabs(sys.Z[j] - hj);
    band[j] = pipe_flow::discharge_band(sys.pipe[j], sys.G, sys.KVIS, h / 1.2, h * 1.2);
  }
  // The balance rises with the pump discharge and is monotone in every one of
  // these errors; where the bands hold the Colebrook-White solution's
  // operating point, its root therefore lies among the roots of the explicit
  // network with each error at one end of its band.
  bool covered = pipe_flow::within_factor(q0_cw / (0.7854 * p0.d * sys.KVIS), re, 1.1);
  for (int j = 1; j <= sys.N; ++j) {
    covered = covered && pipe_flow::within_factor(std::fabs(sys.Z[j] - cw.head(q0_cw)), std::fabs(sys.Z[j] - hj), 1.2);
  }
  if (!covered) throw std::logic_error("pumpjunction: the Colebrook-White solution lies outside the measured bands");
  double model = pipe_flow::corner_bound(sys.N + 1, q0, [&](const std::vector<double>& sign) {
    System s = sys;
    s.scale[0] = 1 / (1 + band[0].end(sign[0]));
    for (int j = 1; j <= sys.N; ++j) s.scale[j] = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band[j].end(sign[j])));
    return s.pump_discharge(qmax).value();
  });

  Row colebrook;
  colebrook.program = "pumpjunction";
  colebrook.quantity = "pump discharge Q(0), Colebrook-White";
  colebrook.printed = printed_q0;
  colebrook.accurate = q0_cw;
  colebrook.tolerance = q0_tolerance + model;
  char reason[512];
  std::snprintf(
      reason, sizeof reason,
      "a modelling difference: the pump line's explicit friction factor lies %.2f%% above "
      "Colebrook-White's (Re = %.2G), which lowers the pump discharge by %.4f "
      "(Colebrook-White's junction head: %.5f)",
      100 * (pipe_flow::friction_factor(p0.eps / p0.d, re) / pipe_flow::colebrook_factor(p0.eps / p0.d, re) - 1), re,
      q0_cw - q0, cw.head(q0_cw));
  colebrook.reason = reason;
  colebrook.why =
      "the explicit row's tolerance plus the spread of the explicit network's root when the pump line's "
      "friction factor and each pipe's discharge are moved by their deviation from Colebrook-White, "
      "measured over the operating band (a factor 1.1 in Re, 1.2 in loss; the discharge's common constant "
      "ratio exactly, its residual at either end of its band)";
  return {discharge, head, colebrook};
}

}  // namespace

ACCURACY_ROWS(pumpjunction, rows);

}  // namespace accuracy
