// pumpjunction: the pump discharge and junction head that balance the
// junction, solved to 1e-12 with the program's explicit friction relations,
// and beside them with Colebrook-White iterated to convergence.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tests/accuracy/accuracy.h"
#include "tests/pipe_flow.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

using pipe_flow::single;

// The built-in system in double precision; pipe 0 is the pump line.
struct System {
  double g = single(9.806), nu = single(1e-6);
  double a0 = 100, a1 = single(-.2), a2 = single(-.03), a3 = single(-.007);
  double z[5] = {0, 12, 18, 23, 25};
  pipe_flow::Pipe pipe[5] = {{10000, 4.5, single(.00006)},
                             {2000, 2, single(.00005)},
                             {2500, 2.5, single(.00008)},
                             {1800, 2.2, single(.00005)},
                             {2000, 2.3, single(.00009)}};
  bool colebrook = false;             // Colebrook-White in place of the explicit relations
  double scale[5] = {1, 1, 1, 1, 1};  // the pump line's friction factor and pipe j's discharge, times these

  // Junction head for pump discharge q: suction level plus pump head minus the
  // pump line's loss f L q^2/(2 g 0.7854^2 D^5), Re = q/(0.7854 D nu).
  double head(double q) const {
    const pipe_flow::Pipe& p = pipe[0];
    double re = q / (0.7854 * p.d * nu);
    double f = colebrook ? pipe_flow::colebrook_factor(p.eps / p.d, re) : pipe_flow::friction_factor(p.eps / p.d, re);
    double area = 0.7854 * p.d * p.d;
    return z[0] + a0 + ((a3 * q + a2) * q + a1) * q - scale[0] * f * p.l * q * q / (2 * g * area * area * p.d);
  }
  // Discharge of pipe j into the junction at head hj.
  double inflow(int j, double hj) const {
    double dh = z[j] - hj;
    if (dh == 0) return 0;
    double h = std::fabs(dh);
    double q = colebrook ? pipe_flow::colebrook_discharge(pipe[j], g, nu, h) : pipe_flow::discharge(pipe[j], g, nu, h);
    return std::copysign(scale[j] * q, dh);
  }
  double balance(double q) const {
    double hj = head(q), s = q;
    for (int j = 1; j <= 4; ++j) s += inflow(j, hj);
    return s;
  }
  // The pump discharge that balances the junction, to 1e-12 of [16, 24].
  double pump_discharge() const {
    return find_root([&](double q) { return balance(q); }, 16, 24);
  }
};

std::vector<Row> rows() {
  std::vector<std::string> lines = support::lines_of(support::run(programs::pumpjunction).out);
  std::vector<double> bracket = support::numbers_in(lines.at(11));  // QQ, HJ, S, QMIN, QMAX
  double printed_hj = support::numbers_in(lines.at(13)).at(1);      // S, HJ
  double printed_q0 = support::numbers_in(lines.at(15)).at(0);      // Q(0) .. Q(4)

  System sys;
  double q0 = sys.pump_discharge(), hj = sys.head(q0);

  // 20 halvings of [QMIN, QMAX] = [16, 24]: the last midpoint, which is
  // printed, is the centre of a bracket 8/2^19 wide around the root.
  double w = (bracket.at(4) - bracket.at(3)) / std::pow(2.0, 20);
  // The program forms the sum S in single: the head HJ carries about two
  // roundings (HPUMP's result and coefficients), which the reservoir pipes
  // turn into |dS/dHJ| times as much in S, and the five discharges and four
  // additions one each of at most the pump discharge's size. A sign decision
  // can go wrong only where the exact sum is smaller than that, within
  // noise/slope of the root.
  double dh = 1e-6, ds_dhj = 0;
  for (int j = 1; j <= 4; ++j) ds_dhj += (sys.inflow(j, hj + dh) - sys.inflow(j, hj - dh)) / (2 * dh);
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
                   2 * single_ulp(hj) + half_unit_free(printed_hj);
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
  double q0_cw = cw.pump_discharge();
  const pipe_flow::Pipe& p0 = sys.pipe[0];
  double re = q0 / (0.7854 * p0.d * sys.nu);
  pipe_flow::Band band[5];
  band[0] = pipe_flow::factor_band(p0.eps / p0.d, re / 1.1, re * 1.1);
  for (int j = 1; j <= 4; ++j) {
    double h = std::fabs(sys.z[j] - hj);
    band[j] = pipe_flow::discharge_band(sys.pipe[j], sys.g, sys.nu, h / 1.2, h * 1.2);
  }
  // The balance rises with the pump discharge and is monotone in every one of
  // these errors; where the bands hold the Colebrook-White solution's
  // operating point, its root therefore lies among the roots of the explicit
  // network with each error at one end of its band.
  bool covered = pipe_flow::within_factor(q0_cw / (0.7854 * p0.d * sys.nu), re, 1.1);
  for (int j = 1; j <= 4; ++j) {
    covered = covered && pipe_flow::within_factor(std::fabs(sys.z[j] - cw.head(q0_cw)), std::fabs(sys.z[j] - hj), 1.2);
  }
  if (!covered) throw std::logic_error("pumpjunction: the Colebrook-White solution lies outside the measured bands");
  double model = pipe_flow::corner_bound(5, q0, [&](const std::vector<double>& sign) {
    System s = sys;
    s.scale[0] = 1 / (1 + band[0].end(sign[0]));
    for (int j = 1; j <= 4; ++j) s.scale[j] = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band[j].end(sign[j])));
    return s.pump_discharge();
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
