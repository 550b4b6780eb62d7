// junctionreservoirs: the junction elevation that balances the discharges,
// solved to 1e-12, beside the last midpoint of the program's bisection.
#include "accurate/junctionreservoirs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace accurate {

JunctionReservoirs JunctionReservoirs::from(const RunView& run) {
  JunctionReservoirs j;
  j.N = static_cast<int>(run.single("N"));
  j.G = run.single("G");
  j.KVIS = run.single("KVIS");
  // Pipes 1 to N as far as the run read them.
  for (int i = 1; i <= j.N && run.item("Z", i) != nullptr; ++i) {
    j.pipe.push_back({run.single("L", i), run.single("D", i), run.single("EP", i)});
    j.Z.push_back(run.single("Z", i));
  }
  j.N = static_cast<int>(j.Z.size());
  j.scale.assign(j.N, 1.0);
  return j;
}

double JunctionReservoirs::inflow(int i, double hj) const {
  if (laminar) return pipe_flow::laminar_inflow(pipe[i], G, KVIS, Z[i], hj, scale[i]);
  return pipe_flow::inflow(colebrook, pipe[i], G, KVIS, Z[i], hj, scale[i]);
}

double JunctionReservoirs::sum(double hj) const {
  double s = 0;
  // Every pipe once.
  for (int i = 0; i < N; ++i) s += inflow(i, hj);
  return s;
}

double JunctionReservoirs::junction() const {
  double lo = *std::min_element(Z.begin(), Z.end()), hi = *std::max_element(Z.begin(), Z.end());
  // All reservoirs at one level: no flow, the junction at that level.
  if (lo == hi) return lo;
  return find_root([this](double h) { return sum(h); }, lo, hi);
}

std::vector<Row> junctionreservoirs(const RunView& run) {
  const Result* printed_hj = run.result("HJ");
  if (printed_hj == nullptr) return {};
  const Result* printed_q1 = run.result("Q");  // the first printed is Q(1)
  const JunctionReservoirs pr = JunctionReservoirs::from(run);

  const char* hj_name = "junction elevation HJ";
  const char* cw_name = "junction elevation HJ, Colebrook-White";
  bool highest = pr.N > 0 && pr.Z[0] == *std::max_element(pr.Z.begin(), pr.Z.end());
  std::string q_name = highest ? "discharge Q(1) of the highest reservoir" : "discharge Q(1)";
  bool physical = pr.N > 0 && pr.G > 0 && pr.KVIS > 0;
  // Every pipe once.
  for (const pipe_flow::Pipe& p : pr.pipe) physical = physical && p.l > 0 && p.d > 0 && p.eps >= 0;
  auto none = [&](const std::string& why) {
    std::vector<Row> rows{row(*printed_hj, hj_name, std::nullopt, 0, why)};
    if (printed_q1 != nullptr) rows.push_back(row(*printed_q1, q_name, std::nullopt, 0, why));
    rows.push_back(pipe_flow::comparison_row(*printed_hj, cw_name, std::nullopt, 0, why));
    return rows;
  };
  if (!physical)
    return none("no pipe flow: at least one reservoir, and every length, diameter, the viscosity and gravity "
                "positive, the roughness not negative");

  double hj = 0;
  try {
    hj = pr.junction();
  } catch (const std::invalid_argument&) {
    return none("the discharge relation breaks down between the reservoirs' levels (a laminar pipe?)");
  }

  // The program's bracket: [min(1, lowest Z), max(-1, highest Z)], halved 15
  // times; the last midpoint, which is printed, is the centre of a bracket
  // (hi - lo)/2^14 wide around the root, and its own rounding to single
  // moves it by one more rounding. The sum S is formed in single: about four
  // roundings of each discharge and one for each addition; a sign decision
  // can go wrong only within noise/slope of the root.
  double z_lo = *std::min_element(pr.Z.begin(), pr.Z.end()), z_hi = *std::max_element(pr.Z.begin(), pr.Z.end());
  double lo = std::fmin(1.0, z_lo), hi = std::fmax(-1.0, z_hi);
  double w = (hi - lo) / std::pow(2.0, 15);
  double noise = 3 * single_ulp(std::fabs(pr.inflow(0, hj)));
  // Every pipe once.
  for (int i = 0; i < pr.N; ++i) noise += 4 * single_ulp(std::fabs(pr.inflow(i, hj)));
  double dh = std::fmax(1e-6, 1e-8 * std::fabs(hj));
  double slope = std::fabs(pr.sum(hj + dh) - pr.sum(hj - dh)) / (2 * dh);
  double reach = w + single_ulp(std::fabs(hj)) + (slope > 0 && std::isfinite(slope) ? noise / slope : w);
  double hj_allowed = reach + printed_hj->half_unit();

  std::string reason;
  std::string bracket = std::string("[").append(shown(lo, "%g")).append(", ").append(shown(hi, "%g")).append("]");
  if (z_hi - z_lo > 0 && w > 0.01 * (z_hi - z_lo)) {
    reason = "15 halvings of " + bracket + ": the last midpoint lies within " + shown(reach, "%.1g") + ", " +
             shown(100 * reach / (z_hi - z_lo), "%.0f") + " % of the reservoirs' spread of " +
             shown(z_hi - z_lo, "%g") + ": only 1-2 digits of it are right";
  } else {
    // Decimals right: those whose half unit the reach stays within.
    int right = reach > 0 ? static_cast<int>(std::floor(-std::log10(2 * reach))) : 6;
    reason = "15 halvings of " + bracket + ": the last midpoint lies within " + shown(reach, "%.1g") +
             " of the root, so " + std::to_string(right) + "-" + std::to_string(right + 1) + " decimals are right";
  }
  std::vector<Row> rows{row(*printed_hj, hj_name, hj, hj_allowed, reason)};

  if (printed_q1 != nullptr) {
    double q1 = pr.inflow(0, hj);
    double move = std::fmax(std::fabs(pr.inflow(0, hj - reach) - q1), std::fabs(pr.inflow(0, hj + reach) - q1));
    rows.push_back(row(*printed_q1, q_name, q1, move + 4 * single_ulp(q1) + printed_q1->half_unit(),
                       "taken at the last midpoint, whose " + shown(reach, "%.1g") + " moves it by " +
                           shown(move, "%.0E") + "; printed to 3 decimals"));
  }

  // The same network with Colebrook-White. The explicit relation's deviation
  // from it, measured for each pipe over losses within a factor 1.2 of the
  // solution's (wider where the Colebrook-White losses lie further off): the
  // common ratio of the constants, which scales every inflow alike and so
  // leaves the balance where it is, and a residual within band[i]. The sum
  // falls as the junction rises and is monotone in each pipe's discharge, so
  // the Colebrook-White root lies among the roots with each residual at one
  // end of its band.
  // Only where every pipe's flow is turbulent.
  // Turbulent where the Colebrook-White solution runs so (the explicit
  // one where Colebrook-White breaks down).
  JunctionReservoirs cw = pr;
  cw.colebrook = true;
  std::optional<double> found_cw;
  try {
    found_cw = cw.junction();
  } catch (const std::invalid_argument&) {
    found_cw.reset();
  }
  std::vector<double> discharges;
  // Every pipe once.
  for (int i = 0; i < pr.N; ++i) discharges.push_back(found_cw ? cw.inflow(i, *found_cw) : pr.inflow(i, hj));
  // Laminar where the network solved with f = 64/Re runs so.
  JunctionReservoirs lam = pr;
  lam.laminar = true;
  std::string why;
  try {
    const double hj_lam = lam.junction();
    std::vector<double> laminar_q;
    // Every pipe once.
    for (int i = 0; i < pr.N; ++i) laminar_q.push_back(lam.inflow(i, hj_lam));
    why = pipe_flow::network_laminar(pr.pipe, laminar_q, pr.KVIS, 1);
  } catch (const std::invalid_argument&) {
    why.clear();  // no laminar balance between the levels
  }
  why = pipe_flow::no_comparison(why, pr.pipe, discharges, pr.KVIS, 1, found_cw.has_value(),
                                 "Colebrook-White breaks down between the levels");
  if (!why.empty()) {
    rows.push_back(pipe_flow::comparison_row(*printed_hj, cw_name, std::nullopt, 0, why));
    return rows;
  }
  const double hj_cw = *found_cw;
  std::vector<pipe_flow::Band> band(pr.N);
  // Every pipe once.
  for (int i = 0; i < pr.N; ++i) {
    double h = std::fabs(pr.Z[i] - hj), h_cw = std::fabs(pr.Z[i] - hj_cw);
    double factor = h > 0 && h_cw > 0 ? std::fmax(1.2, 1.05 * std::fmax(h / h_cw, h_cw / h)) : 1.2;
    band[i] = h > 0 ? pipe_flow::discharge_band(pr.pipe[i], pr.G, pr.KVIS, h / factor, h * factor) : pipe_flow::Band{};
  }
  auto scaled = [&](const std::vector<double>& sign) {
    JunctionReservoirs p = pr;
    // Every pipe once.
    for (int i = 0; i < pr.N; ++i)
      p.scale[i] = 1 / (pipe_flow::discharge_constant_ratio() * (1 + band[i].end(sign[i])));
    return p;
  };
  double model = pipe_flow::extreme_corner_bound(
      pr.N, hj, [&](const std::vector<double>& sign) { return scaled(sign).sum(hj); },
      [&](const std::vector<double>& sign) {
        try {
          return scaled(sign).junction();
        } catch (const std::invalid_argument&) {
          return hj_cw;
        }
      });
  if (!std::isfinite(model)) model = std::fabs(hj_cw - hj);
  rows.push_back(pipe_flow::comparison_row(*printed_hj, cw_name, hj_cw, hj_allowed + model,
                     "a modelling difference: the explicit discharge relation is Colebrook-White's closed form with "
                     "rounded constants; the viscous constant 1.784 (for 1.7748) " +
                         std::string(hj_cw >= hj ? "lowers" : "raises") + " the junction by " +
                         shown(std::fabs(hj_cw - hj), "%.4f")));
  return rows;
}

std::vector<std::string> junctionreservoirs_data(const RunView& record) {
  std::vector<std::string> warnings;
  pipe_flow::warn_item(record, "N", pipe_flow::below_one, "no reservoirs to join", warnings);
  pipe_flow::warn_fluid(record, "KVIS", warnings);
  pipe_flow::warn_pipe(record, "L", "D", "EP", warnings);
  return warnings;
}

}  // namespace accurate
