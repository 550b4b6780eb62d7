// minorlosses: the fixed point of the substitution on the friction factor,
// solved to 1e-12, beside the fourth pass the program prints.
#include "accurate/minorlosses.h"

#include <cmath>
#include <numbers>

namespace accurate {

MinorLosses MinorLosses::from(const RunView& run) {
  MinorLosses m;
  m.pipe = {run.single("L"), run.single("D"), run.single("EPS")};
  m.NU = run.single("NU");
  m.HF = run.single("HF");
  m.K = run.single("K");
  m.G = run.single("G");
  m.PI = run.single("PI");
  m.F = run.single("F");
  return m;
}

double MinorLosses::friction_loss(double f) const { return HF / (1 + K * pipe.d / (f * pipe.l)); }

double MinorLosses::q(double f) const {
  // Colebrook-White's closed form takes its area with pi; the data's PI in
  // its place, as the program's pi is (the explicit relation holds its own
  // constant).
  const double area_pi = colebrook ? PI / std::numbers::pi : 1;
  return q_scale * area_pi * pipe_flow::discharge_by(colebrook, pipe, G, NU, friction_loss(f));
}

double MinorLosses::re(double q) const { return 4 * q / (PI * NU * pipe.d); }

double MinorLosses::pass(double f) const {
  double r = re(q(f)), eps_over_d = pipe.eps / pipe.d;
  return f_scale * (colebrook ? pipe_flow::colebrook_factor(eps_over_d, r) : pipe_flow::friction_factor(eps_over_d, r));
}

std::optional<double> MinorLosses::factor() const {
  // pass(f) - f: positive for a small factor (a small share of the loss, a
  // slow flow, a large factor back), negative for a large one.
  auto excess = [this](double f) { return pass(f) - f; };
  // From the factor that one pass gives (none where that is not a positive
  // number); a factor whose discharge is not finite is none: the relations
  // break down there.
  std::optional<double> f = root_near(excess, pass(F > 0 ? F : 0.02));
  if (!f || !std::isfinite(q(*f))) return std::nullopt;
  return f;
}

std::vector<double> MinorLosses::passes(int count) const {
  std::vector<double> f{F};
  // Every pass once, as the program makes them.
  for (int k = 1; k <= count; ++k) f.push_back(pass(f.back()));
  return f;
}

std::vector<Row> minorlosses(const RunView& run) {
  // The program prints one row per pass; the fourth, the last, is the answer.
  const Result* printed_f = run.last_result("F");
  const Result* printed_q = run.last_result("Q");
  const Result* printed_r = run.last_result("R");
  if (printed_f == nullptr || printed_q == nullptr || printed_r == nullptr) return {};
  const MinorLosses pr = MinorLosses::from(run);

  const char* q_name = "discharge Q, fourth pass";
  const char* f_name = "friction factor F, fourth pass";
  const char* r_name = "Reynolds number R, fourth pass";
  const char* cw_name = "discharge Q, Colebrook-White";
  if (!(pr.pipe.d > 0 && pr.pipe.l > 0 && pr.pipe.eps >= 0 && pr.NU > 0 && pr.HF > 0 && pr.K >= 0 && pr.G > 0 &&
        pr.PI > 0)) {
    std::string why = "no turbulent pipe flow: the diameter, length, head loss, viscosity, gravity and pi must be "
                      "positive, the roughness and minor losses not negative";
    return {row(*printed_q, q_name, std::nullopt, 0, why), row(*printed_f, f_name, std::nullopt, 0, why),
            row(*printed_r, r_name, std::nullopt, 0, why), pipe_flow::comparison_row(*printed_q, cw_name, std::nullopt, 0, why)};
  }
  std::optional<double> fixed = pr.factor();
  double f = fixed.value_or(0), q = fixed ? pr.q(f) : 0, r = fixed ? pr.re(q) : 0;
  if (!fixed || !(q > 0) || !(r > 0)) {
    std::string why = "the explicit relations have no turbulent fixed point for a head loss of " +
                      shown(pr.HF, "%g") + " over " + shown(pr.pipe.l, "%g");
    return {row(*printed_q, q_name, std::nullopt, 0, why), row(*printed_f, f_name, std::nullopt, 0, why),
            row(*printed_r, r_name, std::nullopt, 0, why), pipe_flow::comparison_row(*printed_q, cw_name, std::nullopt, 0, why)};
  }

  // The same four passes in double from the data's F: the fourth row's Q and
  // R come from the factor of the third pass, its F from that R.
  std::vector<double> fp = pr.passes(4);
  double q4 = pr.q(fp[3]), r4 = pr.re(q4), f4 = fp[4];
  double bias_q = std::fabs(q4 - q), bias_f = std::fabs(f4 - f), bias_r = std::fabs(r4 - r);
  if (!std::isfinite(bias_q + bias_f + bias_r)) bias_q = bias_f = bias_r = 0;  // the passes broke down: no bias to count

  // The error's ratio from pass to pass. Passes within 1e-10 of the fixed
  // point, which is itself solved to about 1e-12, hold only double's noise:
  // no ratio to take. With no minor losses friction takes the whole head
  // loss, so the discharge does not depend on the factor and every pass is
  // exact.
  const bool settled = pr.K == 0 || std::fabs(fp[2] - f) <= 1e-10 * f;
  double contraction = !settled && fp[2] != f ? std::fabs((fp[3] - f) / (fp[2] - f)) : 0;
  std::string q_reason;
  if (pr.K == 0) {
    q_reason = "no minor losses (K = 0): friction takes the whole head loss, so the discharge does not depend on the "
               "friction factor and every pass gives it exactly; the template's 3 decimals limit it";
  } else if (settled) {
    q_reason = "4 passes of successive substitution, the second already within 1e-10 of the fixed point: the "
               "passes' bias is " +
               shown(bias_q, "%.0E") + ", so the template's 3 decimals are all right";
  } else if (contraction >= 1 || !std::isfinite(contraction)) {
    q_reason = "4 passes of successive substitution that do not converge here (the error grows " +
               shown(contraction, "%.2g") + "-fold a pass): the fourth is " + shown(q4 - q, "%.2g") + " off";
  } else if (bias_q > printed_q->half_unit()) {
    q_reason = "4 passes of successive substitution, each cutting the error only about " +
               shown(contraction > 0 ? 1 / contraction : 0, "%.0f") + "-fold: the passes' bias is " +
               shown(bias_q, "%.0E") + ", more than the printed digits";
  } else {
    q_reason = "4 passes of successive substitution, each cutting the error about " +
               shown(contraction > 0 ? 1 / contraction : 0, "%.0f") + "-fold: the passes' bias is " +
               shown(bias_q, "%.0E") + ", so the template's 3 decimals are all right";
  }
  Row discharge = row(*printed_q, q_name, q, bias_q + 4 * single_ulp(q) + printed_q->half_unit(), q_reason);

  std::string f_reason = bias_f < printed_f->half_unit()
                             ? "converged well within the template's 5 decimals, which limit it"
                             : "the fourth pass is still " + shown(f4 - f, "%.2g") + " from the fixed point";
  Row factor = row(*printed_f, f_name, f, bias_f + 3 * single_ulp(f) + printed_f->half_unit(), f_reason);

  double spacing = std::ldexp(1.0, std::ilogb(r) - 23);  // the gap between neighbouring singles at r
  std::string r_reason = "held in single precision, whose spacing is " + shown(spacing, "%.1g") +
                         " here, so its printed decimals are rounding noise; with pi for the data's " +
                         shown(pr.PI, "%g") + " it would be " + shown(r * (pr.PI / 3.14159265358979323846 - 1), "%.1f") +
                         " higher";
  Row reynolds = row(*printed_r, r_name, r, bias_r + 5 * single_ulp(r) + printed_r->half_unit(), r_reason);

  // The flow's regime, taken from the solutions of each regime: laminar
  // where the laminar fixed point, f = 64/Re, runs below Re = 2000; turbulent
  // where the Colebrook-White one runs from 4000; the transition between.
  // The laminar one in closed form: 2 G HF = b V + K V^2 with
  // b = 64 NU L/D^2, Q = PI/4 D^2 V, Re = V D/NU.
  const double b = 64 * pr.NU * pr.pipe.l / (pr.pipe.d * pr.pipe.d);
  const double v = 4 * pr.G * pr.HF / (b + std::sqrt(b * b + 8 * pr.K * pr.G * pr.HF));
  const double q_laminar = pr.PI / 4 * pr.pipe.d * pr.pipe.d * v, re_laminar = v * pr.pipe.d / pr.NU;
  MinorLosses cw = pr;
  cw.colebrook = true;
  const bool laminar = re_laminar < pipe_flow::kLaminarBelow;
  std::optional<double> fixed_cw = laminar ? std::nullopt : cw.factor();
  const double re_turbulent = fixed_cw ? pr.re(cw.q(*fixed_cw)) : 0;
  // Below the turbulent range the relations the program uses do not hold:
  // laminar flow is set beside its own fixed point, the transition beside
  // nothing. Each of the fourth pass's rows says so.
  std::string why;
  if (laminar) {
    why = pipe_flow::laminar("the pipe", re_laminar);
  } else if (fixed_cw && re_turbulent < pipe_flow::kTurbulentFrom) {
    why = pipe_flow::transition("the pipe", re_laminar, re_turbulent);
  }
  if (!why.empty()) {
    // Each of the three rows once.
    for (Row* fourth : {&discharge, &factor, &reynolds}) fourth->reason += "; " + why;
    if (!laminar)
      return {discharge, factor, reynolds,
              pipe_flow::comparison_row(*printed_q, cw_name, std::nullopt, 0, why + "; nothing to compare with")};
    return {discharge, factor, reynolds,
            pipe_flow::comparison_row(*printed_q, "discharge Q, laminar (f = 64/Re)", q_laminar, discharge.allowed,
                                      why + ": with f = 64/Re the discharge is " + shown(q_laminar, "%.4g") +
                                          ", and the turbulent relations' " + shown(q, "%.4g"))};
  }
  if (!fixed_cw) {
    return {discharge, factor, reynolds,
            pipe_flow::comparison_row(*printed_q, cw_name, std::nullopt, 0, "Colebrook-White has no turbulent fixed point here")};
  }

  // The same pipe with Colebrook-White. The explicit relations' deviation
  // from it, measured over Reynolds numbers within a factor 1.1 of the
  // solution's and losses within a factor 1.2 (wider where the
  // Colebrook-White point lies further off): the friction factor within
  // band_f, the discharge by the common ratio of the constants and a residual
  // within band_q. The fixed point's discharge is monotone in both errors, so
  // the Colebrook-White discharge lies among those with each error at one end
  // of its band.
  double f_cw = *fixed_cw, q_cw = cw.q(f_cw);
  double h = pr.friction_loss(f), h_cw = pr.friction_loss(f_cw), re_cw = pr.re(q_cw);
  double re_factor = std::fmax(1.1, 1.05 * std::fmax(re_cw / r, r / re_cw));
  double h_factor = std::fmax(1.2, 1.05 * std::fmax(h_cw / h, h / h_cw));
  pipe_flow::Band band_f = pipe_flow::factor_band(pr.pipe.eps / pr.pipe.d, r / re_factor, r * re_factor);
  pipe_flow::Band band_q = pipe_flow::discharge_band(pr.pipe, pr.G, pr.NU, h / h_factor, h * h_factor);
  double model = pipe_flow::corner_bound(2, q, [&](const std::vector<double>& sign) {
    MinorLosses p = pr;
    p.f_scale = 1 / (1 + band_f.end(sign[0]));
    p.q_scale = pr.PI / std::numbers::pi / (pipe_flow::discharge_constant_ratio() * (1 + band_q.end(sign[1])));
    std::optional<double> pf = p.factor();
    return pf ? p.q(*pf) : q_cw;
  });
  if (!std::isfinite(model)) model = std::fabs(q - q_cw);
  std::string cw_reason = "a modelling difference: the explicit friction factor lies " +
                          shown(100 * (f / f_cw - 1), "%.2f") + "% " + (f >= f_cw ? "above" : "below") +
                          " Colebrook-White's " + shown(f_cw, "%.5f") + " (Re = " + shown(re_cw, "%.2G") +
                          "), which gives friction a " + (f >= f_cw ? "larger" : "smaller") +
                          " share of the loss; with the discharge relation's rounded constants Q comes out " +
                          shown(std::fabs(q - q_cw), "%.4f") + (q >= q_cw ? " higher" : " lower");
  Row colebrook = pipe_flow::comparison_row(*printed_q, cw_name, q_cw, discharge.allowed + model, cw_reason);
  return {discharge, factor, reynolds, colebrook};
}

std::vector<std::string> minorlosses_data(const RunView& record) {
  std::vector<std::string> warnings;
  pipe_flow::warn_pipe(record, "L", "D", "EPS", warnings);
  pipe_flow::warn_fluid(record, "NU", warnings);
  pipe_flow::warn_item(record, "HF", pipe_flow::not_positive, "no head loss to drive the flow", warnings);
  pipe_flow::warn_item(record, "K", pipe_flow::negative, "negative minor losses would add head", warnings);
  pipe_flow::warn_item(record, "PI", pipe_flow::not_positive, "pi must be positive", warnings);
  pipe_flow::warn_item(record, "F", pipe_flow::not_positive, "the starting friction factor must be positive", warnings);
  return warnings;
}

}  // namespace accurate
