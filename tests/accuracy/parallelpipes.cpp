// parallelpipes: the common head loss of the parallel pipes, solved to 1e-12
// with the program's explicit discharge relation, the discharge and the
// pressure that follow from it, and the head loss with Colebrook-White.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tests/accuracy/accuracy.h"
#include "tests/pipe_flow.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

using pipe_flow::single;

// The built-in problem in double precision.
struct Problem {
  double qq = 12, rho = 2, nu = single(.00003), pa = 80, za = 100, zb = 80, g = single(32.2);
  pipe_flow::Pipe pipe[3] = {
      {3000, 1, single(.001)}, {2000, single(.6667), single(.0001)}, {4000, single(1.3333), single(.0008)}};
  bool colebrook = false;       // Colebrook-White in place of the explicit relation
  double scale[3] = {1, 1, 1};  // pipe i's discharge times these

  // Discharge of pipe i at the square root s of the head loss.
  double q(int i, double s) const {
    double h = s * s;
    return scale[i] *
           (colebrook ? pipe_flow::colebrook_discharge(pipe[i], g, nu, h) : pipe_flow::discharge(pipe[i], g, nu, h));
  }
  double total(double s) const { return q(0, s) + q(1, s) + q(2, s); }
  // The upper end of the program's bracket: the square root of pipe 1's head
  // loss alone carrying QQ with f = 0.02, rounded to single as it is stored.
  double smax() const {
    const pipe_flow::Pipe& p = pipe[0];
    return single(std::sqrt(single(single(.02) * p.l * qq * qq / (single(1.5708) * g * std::pow(p.d, 5)))));
  }
  // The square root of the head loss at which the pipes carry QQ, to 1e-12.
  double root() const {
    return find_root([&](double s) { return total(s) - qq; }, 1, smax());
  }
  // The pressure at B (psi) for head loss hf.
  double pb(double hf) const { return (za - zb - hf) * rho * g / 144 + pa; }
};

std::vector<Row> rows() {
  std::vector<std::string> lines = support::lines_of(support::run(programs::parallelpipes).out);
  double printed_hff = support::numbers_in(lines.at(11)).at(1);  // I, HFF, Q
  double printed_q3 = support::numbers_in(lines.at(13)).at(2);
  double printed_pb = support::numbers_in(lines.at(15)).at(0);

  Problem pr;
  double s = pr.root(), hff = s * s;

  // 15 halvings of [0, sqrt(HF1)], then the midpoint of the final bracket: SF
  // lies within sqrt(HF1)/2^16 of the root, plus a rounding of the midpoints
  // to single. The sum SQ is formed in single: about four roundings of each
  // discharge (its coefficients and QPIPE's result) and one for each
  // addition; a comparison can go wrong only within noise/slope of the root.
  double w = pr.smax() / std::pow(2.0, 16) + single_ulp(s);
  double noise = 3 * single_ulp(pr.qq);
  for (int i = 0; i < 3; ++i) noise += 4 * single_ulp(pr.q(i, s));
  double ds = 1e-6, slope = (pr.total(s + ds) - pr.total(s - ds)) / (2 * ds);
  double reach = w + noise / slope;
  // HFF = SF^2 over that reach, and its own rounding to single.
  double hff_error = (s + reach) * (s + reach) - hff + single_ulp(hff);
  double hff_tolerance = hff_error + half_unit_free(printed_hff);

  Row loss;
  loss.program = "parallelpipes";
  loss.quantity = "head loss HFF";
  loss.printed = printed_hff;
  loss.accurate = hff;
  loss.tolerance = hff_tolerance;
  loss.reason = "15 halvings of [0, 13.07] on its square root: within 2E-04 there, 0.002 in the head loss";
  loss.why =
      "the square of the final midpoint's reach (sqrt(HF1)/2^16, one single rounding, single-precision "
      "noise in the sum over its slope), HFF's rounding, and half a unit of the 7th printed digit";

  double q3 = pr.q(2, s);
  Row discharge;
  discharge.program = "parallelpipes";
  discharge.quantity = "discharge Q of pipe 3";
  discharge.printed = printed_q3;
  discharge.accurate = q3;
  discharge.tolerance = std::fmax(std::fabs(pr.q(2, s + reach) - q3), std::fabs(pr.q(2, s - reach) - q3)) +
                        4 * single_ulp(q3) + half_unit_free(printed_q3);
  discharge.reason = "at the final midpoint, so it carries the head loss's error: 3 decimals are right";
  discharge.why =
      "the discharge over the final midpoint's reach about the root, four single roundings, "
      "and half a unit of the 7th printed digit";

  double per_foot = pr.rho * pr.g / 144;
  Row pressure;
  pressure.program = "parallelpipes";
  pressure.quantity = "pressure at B, PB (psi)";
  pressure.printed = printed_pb;
  pressure.accurate = pr.pb(hff);
  pressure.tolerance = per_foot * hff_error + half_unit_decimals(3);
  pressure.reason = "from the head loss, 0.45 psi per foot: its 0.002 moves PB by 8E-04; printed to 3 decimals";
  pressure.why =
      "RH0 G/144 times the head loss's error (before its printing), and half a unit of the "
      "template's 3rd decimal";

  // The same pipes with Colebrook-White. The explicit relation's deviation
  // from it, measured for each pipe over losses within a factor 1.2 of the
  // solution's: the common ratio of the constants and a residual within
  // band[i]. The total rises with the loss and is monotone in each pipe's
  // discharge; where the bands hold the Colebrook-White loss, it therefore
  // lies among the losses with each residual at one end of its band.
  Problem cw = pr;
  cw.colebrook = true;
  double s_cw = cw.root();
  pipe_flow::Band band[3];
  for (int i = 0; i < 3; ++i) band[i] = pipe_flow::discharge_band(pr.pipe[i], pr.g, pr.nu, hff / 1.2, hff * 1.2);
  if (!pipe_flow::within_factor(s_cw * s_cw, hff, 1.2)) {
    throw std::logic_error("parallelpipes: the Colebrook-White solution lies outside the measured bands");
  }
  double model = pipe_flow::corner_bound(3, hff, [&](const std::vector<double>& sign) {
    Problem p = pr;
    for (int i = 0; i < 3; ++i) p.scale[i] = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band[i].end(sign[i])));
    double r = p.root();
    return r * r;
  });

  char reason[512];
  std::snprintf(reason, sizeof reason,
                "a modelling difference: the explicit discharge relation is Colebrook-White's closed form with "
                "rounded constants, whose effects nearly cancel here: the head loss moves by %.1E",
                s_cw * s_cw - hff);
  Row colebrook;
  colebrook.program = "parallelpipes";
  colebrook.quantity = "head loss HFF, Colebrook-White";
  colebrook.printed = printed_hff;
  colebrook.accurate = s_cw * s_cw;
  colebrook.tolerance = hff_tolerance + model;
  colebrook.reason = reason;
  colebrook.why =
      "the explicit row's tolerance plus the spread of the explicit head loss when each pipe's "
      "discharge is moved by its deviation from Colebrook-White, measured over losses within a factor "
      "1.2 of the solution's (the common constant ratio exactly, the residual at either end of its band)";
  return {loss, discharge, pressure, colebrook};
}

}  // namespace

ACCURACY_ROWS(parallelpipes, rows);

}  // namespace accuracy
