// minorlosses: the discharge of the pipe with minor losses, with the
// program's explicit relations solved accurately (the fixed point of the
// substitution, to 1e-12), the bias of the four passes measured by the same
// passes in double, and beside it the discharge with Colebrook-White.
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
  pipe_flow::Pipe pipe{20000, 2, single(.0004)};
  double nu = single(.00002), hf = 120, k = 14, g = single(32.2), pi = single(3.1416);
  bool colebrook = false;           // Colebrook-White in place of the explicit relations
  double f_scale = 1, q_scale = 1;  // the friction factor and the discharge times these

  // Discharge for friction factor f: the friction part of the loss,
  // HF = (f L/D + K) V^2/(2 g) giving h = HF/(1 + K D/(f L)), then the
  // discharge at that loss.
  double q(double f) const {
    double h = hf / (1 + k * pipe.d / (f * pipe.l));
    return q_scale *
           (colebrook ? pipe_flow::colebrook_discharge(pipe, g, nu, h) : pipe_flow::discharge(pipe, g, nu, h));
  }
  // Reynolds number of discharge q, with PI as the data give it.
  double re(double q) const { return 4 * q / (pi * nu * pipe.d); }
  // The friction factor that discharge q gives: one pass of the substitution.
  double pass(double f) const {
    double r = re(q(f)), eps_over_d = pipe.eps / pipe.d;
    return f_scale *
           (colebrook ? pipe_flow::colebrook_factor(eps_over_d, r) : pipe_flow::friction_factor(eps_over_d, r));
  }
  // The fixed point f = pass(f), to 1e-12 of [0.005, 0.05].
  double factor() const {
    return find_root([&](double f) { return pass(f) - f; }, 0.005, 0.05);
  }
};

std::vector<Row> rows() {
  std::vector<std::string> lines = support::lines_of(support::run(programs::minorlosses).out);
  std::vector<double> last = support::numbers_in(lines.at(13));  // the fourth row: F, Q, R
  double printed_f = last.at(0), printed_q = last.at(1), printed_r = last.at(2);

  Problem pr;
  double f = pr.factor(), q = pr.q(f), r = pr.re(q);

  // The same four passes in double from the data's 0.022: the fourth row's
  // Q and R come from the factor of the third pass, its F from that R.
  double fp[5] = {0.022};
  // Four passes, as the program makes them.
  for (int pass = 1; pass <= 4; ++pass) fp[pass] = pr.pass(fp[pass - 1]);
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
                r * (pr.pi / 3.14159265358979323846 - 1));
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
  double f_cw = cw.factor(), q_cw = cw.q(f_cw);
  double h = pr.hf / (1 + pr.k * pr.pipe.d / (f * pr.pipe.l));
  double h_cw = pr.hf / (1 + pr.k * pr.pipe.d / (f_cw * pr.pipe.l));
  if (!pipe_flow::within_factor(pr.re(q_cw), r, 1.1) || !pipe_flow::within_factor(h_cw, h, 1.2)) {
    throw std::logic_error("minorlosses: the Colebrook-White solution lies outside the measured bands");
  }
  pipe_flow::Band band_f = pipe_flow::factor_band(pr.pipe.eps / pr.pipe.d, r / 1.1, r * 1.1);
  pipe_flow::Band band_q = pipe_flow::discharge_band(pr.pipe, pr.g, pr.nu, h / 1.2, h * 1.2);
  double model = pipe_flow::corner_bound(2, q, [&](const std::vector<double>& sign) {
    Problem p = pr;
    p.f_scale = 1 / (1 + band_f.end(sign[0]));
    p.q_scale = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band_q.end(sign[1])));
    return p.q(p.factor());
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
