// parallelpipes: the common head loss that carries the total discharge,
// solved to 1e-12, beside the final midpoint of the program's bisection.
#include "accurate/parallelpipes.h"

#include <cmath>

namespace accurate {

ParallelPipes ParallelPipes::from(const RunView& run) {
  ParallelPipes p;
  p.N = static_cast<int>(run.single("N"));
  p.II = static_cast<int>(run.single("II"));
  p.QQ = run.single("QQ");
  p.RH0 = run.single("RH0");
  p.KVIS = run.single("KVIS");
  p.PA = run.single("PA");
  p.ZA = run.single("ZA");
  p.ZB = run.single("ZB");
  p.G = run.single("G");
  // Pipes 1 to N as far as the run read them.
  for (int i = 1; i <= p.N && run.item("EPS", i) != nullptr; ++i)
    p.pipe.push_back({run.single("L", i), run.single("D", i), run.single("EPS", i)});
  p.N = static_cast<int>(p.pipe.size());
  p.scale.assign(p.N, 1.0);
  return p;
}

double ParallelPipes::q(int i, double s) const {
  if (laminar) return scale[i] * pipe_flow::laminar_discharge(pipe[i], G, KVIS, s * s);
  return scale[i] * pipe_flow::discharge_by(colebrook, pipe[i], G, KVIS, s * s);
}

double ParallelPipes::total(double s) const {
  double sum = 0;
  // Every pipe once.
  for (int i = 0; i < N; ++i) sum += q(i, s);
  return sum;
}

double ParallelPipes::smax() const {
  const pipe_flow::Pipe& p = pipe[0];
  auto single = pipe_flow::single;
  return single(std::sqrt(single(single(.02) * p.l * QQ * QQ / (single(1.5708) * G * std::pow(p.d, 5)))));
}

std::optional<double> ParallelPipes::root() const {
  double guess = smax();
  if (!(guess > 0 && std::isfinite(guess))) guess = 1;
  return root_near([this](double s) { return total(s) - QQ; }, guess);
}

double ParallelPipes::pb(double hf) const { return (ZA - ZB - hf) * RH0 * G / 144 + PA; }

namespace {

// The n-th result named so (from 1): the program prints one line per pipe.
const Result* nth_result(const RunView& run, std::string_view name, int n) {
  const std::vector<const Result*> printed = run.results_named(name);
  return n >= 1 && static_cast<std::size_t>(n) <= printed.size() ? printed[static_cast<std::size_t>(n) - 1] : nullptr;
}

}  // namespace

std::vector<Row> parallelpipes(const RunView& run) {
  const Result* printed_hff = run.result("HFF");
  const Result* printed_pb = run.result("PB");
  if (printed_hff == nullptr || printed_pb == nullptr) return {};
  const ParallelPipes pr = ParallelPipes::from(run);
  int pipe_shown = pr.N < 3 ? pr.N : 3;  // pipe 3's discharge, or the last one's
  const Result* printed_q = nth_result(run, "Q", pipe_shown);

  const char* hff_name = "head loss HFF";
  std::string q_name = "discharge Q of pipe " + std::to_string(pipe_shown);
  const char* pb_name = "pressure at B, PB";
  const char* cw_name = "head loss HFF, Colebrook-White";
  bool physical = pr.N > 0 && pr.QQ > 0 && pr.G > 0 && pr.KVIS > 0 && pr.II >= 1;
  // Every pipe once.
  for (const pipe_flow::Pipe& p : pr.pipe) physical = physical && p.l > 0 && p.d > 0 && p.eps >= 0;
  std::optional<double> found = physical ? pr.root() : std::nullopt;
  if (!found) {
    std::string why = physical ? "the discharge relation finds no head loss that carries " + shown(pr.QQ, "%g")
                               : "no pipe flow: the pipes, total discharge, lengths, diameters, viscosity and gravity "
                                 "must be positive, the roughness not negative";
    std::vector<Row> rows{row(*printed_hff, hff_name, std::nullopt, 0, why)};
    if (printed_q != nullptr) rows.push_back(row(*printed_q, q_name, std::nullopt, 0, why));
    rows.push_back(row(*printed_pb, pb_name, std::nullopt, 0, why));
    rows.push_back(pipe_flow::comparison_row(*printed_hff, cw_name, std::nullopt, 0, why));
    return rows;
  }
  double s = *found, hff = s * s;

  // II halvings of [0, sqrt(HF1)], then the midpoint of the final bracket: SF
  // lies within sqrt(HF1)/2^(II+1) of the root, plus a rounding of the
  // midpoints to single. The sum SQ is formed in single: about four roundings
  // of each discharge and one for each addition; a comparison can go wrong
  // only within noise/slope of the root.
  double smax = pr.smax();
  double half_last = smax / std::pow(2.0, pr.II + 1);
  double w = half_last + single_ulp(s);
  double noise = 3 * single_ulp(pr.QQ);
  // Every pipe once.
  for (int i = 0; i < pr.N; ++i) noise += 4 * single_ulp(std::fabs(pr.q(i, s)));
  double ds = std::fmax(1e-6, 1e-8 * s);
  double slope = (pr.total(s + ds) - pr.total(s - ds)) / (2 * ds);
  double reach = w + (slope > 0 && std::isfinite(slope) ? noise / slope : w);
  // HFF = SF^2 over that reach, and its own rounding to single.
  double hff_error = (s + reach) * (s + reach) - hff + single_ulp(hff);
  double hff_allowed = hff_error + printed_hff->half_unit();

  std::string reason;
  std::string bracket = "[0, " + shown(smax, "%.4g") + "]";
  // A head loss above the bracket's top: the bisection climbs to the top and
  // stops there, and every result of its final midpoint shares that fault.
  const bool beyond = s > smax - half_last;
  const std::string beyond_top = "the head loss " + shown(hff, "%.6g") + " lies above the bracket's top HF1 = " +
                                 shown(smax * smax, "%.6g") + ", pipe 1's loss alone with f = 0.02";
  if (beyond) {
    reason = beyond_top;
  } else {
    reason = std::to_string(pr.II) + " halvings of " + bracket + " on its square root: within " +
             shown(reach, "%.0E") + " there, " + shown(hff_error, "%.1g") + " in the head loss";
  }
  std::vector<Row> rows{row(*printed_hff, hff_name, hff, hff_allowed, reason)};

  if (printed_q != nullptr) {
    int i = pipe_shown - 1;
    double qi = pr.q(i, s);
    double move = std::fmax(std::fabs(pr.q(i, s + reach) - qi), std::fabs(pr.q(i, s - reach) - qi));
    rows.push_back(row(*printed_q, q_name, qi, move + 4 * single_ulp(qi) + printed_q->half_unit(),
                       beyond ? "at the final midpoint: " + beyond_top
                              : "at the final midpoint, so it carries the head loss's error of " +
                                    shown(hff_error, "%.1g")));
  }

  double per_foot = pr.RH0 * pr.G / 144;
  rows.push_back(row(*printed_pb, pb_name, pr.pb(hff), std::fabs(per_foot) * hff_error + printed_pb->half_unit(),
                     beyond ? "from the head loss at the final midpoint: " + beyond_top
                            : "from the head loss, " + shown(per_foot, "%.2g") + " psi per foot: its " +
                                  shown(hff_error, "%.1g") + " moves PB by " +
                                  shown(std::fabs(per_foot) * hff_error, "%.0E")));

  // The same pipes with Colebrook-White. The explicit relation's deviation
  // from it, measured for each pipe over losses within a factor 1.2 of the
  // solution's (wider where the Colebrook-White loss lies further off): the
  // common ratio of the constants and a residual within band[i]. The total
  // rises with the loss and is monotone in each pipe's discharge, so the
  // Colebrook-White loss lies among the losses with each residual at one end
  // of its band.
  // Only where every pipe's flow is turbulent.
  // Turbulent where the Colebrook-White solution runs so (the explicit
  // one where Colebrook-White finds none).
  ParallelPipes cw = pr;
  cw.colebrook = true;
  std::optional<double> s_cw = cw.root();
  std::vector<double> discharges;
  // Every pipe once.
  for (int i = 0; i < pr.N; ++i) discharges.push_back(s_cw ? cw.q(i, *s_cw) : pr.q(i, s));
  // Laminar where the pipes solved with f = 64/Re run so.
  ParallelPipes lam = pr;
  lam.laminar = true;
  std::string why;
  if (std::optional<double> s_lam = lam.root()) {
    std::vector<double> laminar_q;
    // Every pipe once.
    for (int i = 0; i < pr.N; ++i) laminar_q.push_back(lam.q(i, *s_lam));
    why = pipe_flow::network_laminar(pr.pipe, laminar_q, pr.KVIS, 1);
  }
  why = pipe_flow::no_comparison(why, pr.pipe, discharges, pr.KVIS, 1, s_cw.has_value(),
                                 "Colebrook-White finds no head loss here");
  if (!why.empty()) {
    rows.push_back(pipe_flow::comparison_row(*printed_hff, cw_name, std::nullopt, 0, why));
    return rows;
  }
  double hff_cw = *s_cw * *s_cw;
  double factor = std::fmax(1.2, 1.05 * std::fmax(hff / hff_cw, hff_cw / hff));
  std::vector<pipe_flow::Band> band(pr.N);
  // Every pipe once.
  for (int i = 0; i < pr.N; ++i)
    band[i] = pipe_flow::discharge_band(pr.pipe[i], pr.G, pr.KVIS, hff / factor, hff * factor);
  auto scaled = [&](const std::vector<double>& sign) {
    ParallelPipes p = pr;
    // Every pipe once.
    for (int i = 0; i < pr.N; ++i)
      p.scale[i] = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band[i].end(sign[i])));
    return p;
  };
  double model = pipe_flow::extreme_corner_bound(
      pr.N, hff, [&](const std::vector<double>& sign) { return scaled(sign).total(std::sqrt(hff)) - pr.QQ; },
      [&](const std::vector<double>& sign) {
        std::optional<double> r = scaled(sign).root();
        return r ? *r * *r : hff_cw;
      });
  if (!std::isfinite(model)) model = std::fabs(hff_cw - hff);
  // Where the method itself missed the head loss, that is the reason here too.
  rows.push_back(pipe_flow::comparison_row(*printed_hff, cw_name, hff_cw, hff_allowed + model,
                     beyond ? beyond_top
                            : "a modelling difference: the explicit discharge relation is Colebrook-White's closed "
                              "form with rounded constants: the head loss moves by " +
                                  shown(hff_cw - hff, "%.1E")));
  return rows;
}

std::vector<std::string> parallelpipes_data(const RunView& record) {
  std::vector<std::string> warnings;
  pipe_flow::warn_item(record, "N", pipe_flow::below_one, "no pipes to carry the discharge", warnings);
  pipe_flow::warn_item(record, "QQ", pipe_flow::not_positive, "no total discharge to share", warnings);
  pipe_flow::warn_item(record, "RH0", pipe_flow::not_positive, "the density must be positive", warnings);
  pipe_flow::warn_fluid(record, "KVIS", warnings);
  pipe_flow::warn_pipe(record, "L", "D", "EPS", warnings);
  return warnings;
}

}  // namespace accurate
