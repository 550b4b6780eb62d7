// parallelpipes: the common head loss of the parallel pipes, solved to 1e-12
// with the program's explicit discharge relation, the discharge and the
// pressure that follow from it, and the head loss with Colebrook-White.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/parallelpipes.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

namespace pipe_flow = accurate::pipe_flow;

using Problem = accurate::ParallelPipes;

// The data items in the order the program reads them, as singles.
Problem from(const std::vector<std::string>& lines) {
  models::Items items(lines);
  Problem p;
  p.N = static_cast<int>(items.single());
  for (double* item : {&p.QQ, &p.RH0, &p.KVIS, &p.PA, &p.ZA, &p.ZB, &p.G}) *item = items.single();
  p.II = static_cast<int>(items.single());
  for (int i = 0; i < p.N; ++i) {
    double l = items.single(), d = items.single(), eps = items.single();
    p.pipe.push_back({l, d, eps});
  }
  p.scale.assign(p.N, 1.0);
  return p;
}

std::vector<Row> rows(const Report& report) {
  const Printed printed_hff = report.number(11, 1);  // I, HFF, Q
  const Printed printed_q3 = report.number(13, 2);
  const Printed printed_pb = report.number(15, 0);

  const Problem pr = from(support::data_of(programs::parallelpipes));
  double s = pr.root().value(), hff = s * s;

  // 15 halvings of [0, sqrt(HF1)], then the midpoint of the final bracket: SF
  // lies within sqrt(HF1)/2^16 of the root, plus a rounding of the midpoints
  // to single. The sum SQ is formed in single: about four roundings of each
  // discharge (its coefficients and QPIPE's result) and one for each
  // addition; a comparison can go wrong only within noise/slope of the root.
  double w = pr.smax() / std::pow(2.0, 16) + single_ulp(s);
  double noise = 3 * single_ulp(pr.QQ);
  for (int i = 0; i < pr.N; ++i) noise += 4 * single_ulp(pr.q(i, s));
  double ds = 1e-6, slope = (pr.total(s + ds) - pr.total(s - ds)) / (2 * ds);
  double reach = w + noise / slope;
  // HFF = SF^2 over that reach, and its own rounding to single.
  double hff_error = (s + reach) * (s + reach) - hff + single_ulp(hff);
  double hff_tolerance = hff_error + half_unit_free(printed_hff.value);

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
                        4 * single_ulp(q3) + half_unit_free(printed_q3.value);
  discharge.reason = "at the final midpoint, so it carries the head loss's error: 3 decimals are right";
  discharge.why =
      "the discharge over the final midpoint's reach about the root, four single roundings, "
      "and half a unit of the 7th printed digit";

  double per_foot = pr.RH0 * pr.G / 144;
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
  double s_cw = cw.root().value();
  std::vector<pipe_flow::Band> band(pr.N);
  for (int i = 0; i < pr.N; ++i) band[i] = pipe_flow::discharge_band(pr.pipe[i], pr.G, pr.KVIS, hff / 1.2, hff * 1.2);
  if (!pipe_flow::within_factor(s_cw * s_cw, hff, 1.2)) {
    throw std::logic_error("parallelpipes: the Colebrook-White solution lies outside the measured bands");
  }
  double model = pipe_flow::corner_bound(pr.N, hff, [&](const std::vector<double>& sign) {
    Problem p = pr;
    for (int i = 0; i < pr.N; ++i) p.scale[i] = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band[i].end(sign[i])));
    double r = p.root().value();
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
