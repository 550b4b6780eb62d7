// minorlosses: the discharge of the pipe with minor losses, with the
// program's explicit relations solved accurately (the fixed point of the
// substitution, to 1e-12), the bias of the four passes measured by the same
// passes in double, and beside it the discharge with Colebrook-White.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/minorlosses.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

using Problem = accurate::MinorLosses;
namespace pipe_flow = accurate::pipe_flow;

// The data items in the order the program reads them, as singles.
Problem from(const std::vector<std::string>& lines) {
  models::Items items(lines);
  Problem m;
  for (double* item : {&m.pipe.d, &m.NU, &m.pipe.eps, &m.pipe.l, &m.HF, &m.K, &m.G, &m.PI, &m.F})
    *item = items.single();
  return m;
}

std::vector<Row> rows(const Report& report) {
  // The fourth row: F, Q, R.
  const Printed printed_f = report.number(13, 0), printed_q = report.number(13, 1), printed_r = report.number(13, 2);

  const Problem pr = from(support::data_of(programs::minorlosses));
  double f = pr.factor().value(), q = pr.q(f), r = pr.re(q);

  // The same four passes in double from the data's F: the fourth row's Q and
  // R come from the factor of the third pass, its F from that R.
  std::vector<double> fp = pr.passes(4);
  double q4 = pr.q(fp[3]), r4 = pr.re(q4), f4 = fp[4];
  double contraction = std::fabs((fp[3] - f) / (fp[2] - f));  // the error's ratio from pass to pass

  Row discharge;
  discharge.program = "minorlosses";
  discharge.quantity = "discharge Q, fourth pass";
  discharge.printed = printed_q;
  discharge.accurate = q;
  discharge.tolerance = std::fabs(q4 - q) + 4 * single_ulp(q) + half_unit_decimals(3);
  char reason[512];
  std::snprintf(reason, sizeof reason,
                "4 passes of successive substitution, each cutting the error about %.0f-fold: the passes' bias is "
                "%.0E, so the template's 3 decimals are all right",
                1 / contraction, std::fabs(q4 - q));
  discharge.reason = reason;
  discharge.why =
      "the four passes' bias (the same passes in double against the fixed point), four single roundings "
      "(X, the discharge, the coefficients), and half a unit of the template's 3rd decimal";

  Row factor;
  factor.program = "minorlosses";
  factor.quantity = "friction factor F, fourth pass";
  factor.printed = printed_f;
  factor.accurate = f;
  factor.tolerance = std::fabs(f4 - f) + 3 * single_ulp(f) + half_unit_decimals(5);
  factor.reason = "converged well within the template's 5 decimals, which limit it";
  factor.why =
      "the four passes' bias, three single roundings (FB, the log's argument, F), and half a unit of the "
      "template's 5th decimal";

  Row reynolds;
  reynolds.program = "minorlosses";
  reynolds.quantity = "Reynolds number R, fourth pass";
  reynolds.printed = printed_r;
  reynolds.accurate = r;
  reynolds.tolerance = std::fabs(r4 - r) + 5 * single_ulp(r) + half_unit_decimals(2);
  std::snprintf(reason, sizeof reason,
                "held in single precision, whose spacing is 0.06 here, so its printed decimals are rounding noise; "
                "with pi for the data's 3.1416 it would be %.1f higher",
                r * (pr.PI / 3.14159265358979323846 - 1));
  reynolds.reason = reason;
  reynolds.why =
      "the four passes' bias, five single roundings (X, Q, RQ, R and the coefficients), and half a unit "
      "of the template's 2nd decimal";

  // The same pipe with Colebrook-White. The explicit relations' deviation
  // from it, measured over Reynolds numbers within a factor 1.1 of the
  // solution's and losses within a factor 1.2: the friction factor within
  // band_f, the discharge by the common ratio of the constants and a residual
  // within band_q. The fixed point's discharge is monotone in both errors;
  // where the bands hold the Colebrook-White solution's operating point, it
  // therefore lies among the discharges with each error at one end of its
  // band.
  Problem cw = pr;
  cw.colebrook = true;
  double f_cw = cw.factor().value(), q_cw = cw.q(f_cw);
  double h = pr.friction_loss(f);
  double h_cw = pr.friction_loss(f_cw);
  if (!pipe_flow::within_factor(pr.re(q_cw), r, 1.1) || !pipe_flow::within_factor(h_cw, h, 1.2)) {
    throw std::logic_error("minorlosses: the Colebrook-White solution lies outside the measured bands");
  }
  pipe_flow::Band band_f = pipe_flow::factor_band(pr.pipe.eps / pr.pipe.d, r / 1.1, r * 1.1);
  pipe_flow::Band band_q = pipe_flow::discharge_band(pr.pipe, pr.G, pr.NU, h / 1.2, h * 1.2);
  double model = pipe_flow::corner_bound(2, q, [&](const std::vector<double>& sign) {
    Problem p = pr;
    p.f_scale = 1 / (1 + band_f.end(sign[0]));
    p.q_scale = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band_q.end(sign[1])));
    return p.q(p.factor().value());
  });

  Row colebrook;
  colebrook.program = "minorlosses";
  colebrook.quantity = "discharge Q, Colebrook-White";
  colebrook.printed = printed_q;
  colebrook.accurate = q_cw;
  colebrook.tolerance = discharge.tolerance + model;
  std::snprintf(reason, sizeof reason,
                "a modelling difference: the explicit friction factor lies %.2f%% above Colebrook-White's %.5f "
                "(Re = %.2G), which gives friction a larger share of the loss; with the discharge relation's "
                "rounded constants Q comes out %.4f higher",
                100 * (f / f_cw - 1), f_cw, pr.re(q_cw), q - q_cw);
  colebrook.reason = reason;
  colebrook.why =
      "the explicit row's tolerance plus the spread of the explicit discharge when the friction "
      "factor and the discharge are moved by their deviation from Colebrook-White, measured over Re "
      "within a factor 1.1 and losses within a factor 1.2 of the solution's (the common constant ratio "
      "exactly, the rest at either end of its band)";
  return {discharge, factor, reynolds, colebrook};
}

}  // namespace

ACCURACY_ROWS(minorlosses, rows);

}  // namespace accuracy
