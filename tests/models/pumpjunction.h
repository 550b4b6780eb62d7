// A pump line feeding pipes to reservoirs at one junction, in double, with
// the data as the program holds them (each the single nearest its decimal):
// the junction head the pump gives for a discharge, the net discharge into
// the junction, and the pump discharge that balances it, with the
// program's explicit friction relations or with Colebrook-White.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"
#include "accurate/pipe_flow.h"

namespace models {

namespace pipe_flow = accurate::pipe_flow;

// A pipe's length, diameter and roughness, the next three data items, as
// the program holds them.
inline pipe_flow::Pipe read_pipe(Items& items) {
  double l = items.single(), d = items.single(), eps = items.single();
  return {l, d, eps};
}

struct Pumpjunction {
  int N = 0, II = 0;           // pipes from the junction to reservoirs; bracket and bisection steps
  double G = 0, KVIS = 0, DQQ = 0;  // gravity, kinematic viscosity, pump-discharge step
  double A0 = 0, A1 = 0, A2 = 0, A3 = 0;  // pump head A0 + A1 q + A2 q^2 + A3 q^3
  std::vector<double> Z;              // reservoir elevation of pipe 0 (the pump line's suction) to N
  std::vector<pipe_flow::Pipe> pipe;  // pipe 0 is the pump line
  bool colebrook = false;             // Colebrook-White in place of the explicit relations
  std::vector<double> scale;          // the pump line's friction factor and pipe j's discharge, times these

  // The data items in the order the program reads them, as singles.
  static Pumpjunction from(const std::vector<std::string>& lines) {
    Items items(lines);
    Pumpjunction s;
    s.N = static_cast<int>(items.single());
    for (double* item : {&s.G, &s.KVIS}) *item = items.single();
    s.II = static_cast<int>(items.single());
    for (double* item : {&s.DQQ, &s.A0, &s.A1, &s.A2, &s.A3}) *item = items.single();
    for (int i = 0; i <= s.N; ++i) {
      s.Z.push_back(items.single());
      s.pipe.push_back(read_pipe(items));
    }
    s.scale.assign(s.N + 1, 1.0);
    return s;
  }

  // Junction head for pump discharge q: suction level plus pump head minus the
  // pump line's loss f L q^2/(2 g 0.7854^2 D^5), Re = q/(0.7854 D nu).
  double head(double q) const {
    const pipe_flow::Pipe& p = pipe[0];
    double re = q / (0.7854 * p.d * KVIS);
    double f = colebrook ? pipe_flow::colebrook_factor(p.eps / p.d, re) : pipe_flow::friction_factor(p.eps / p.d, re);
    double area = 0.7854 * p.d * p.d;
    return Z[0] + A0 + ((A3 * q + A2) * q + A1) * q - scale[0] * f * p.l * q * q / (2 * G * area * area * p.d);
  }
  // Discharge of pipe j into the junction at head hj (negative when its
  // reservoir lies below the junction).
  double inflow(int j, double hj) const { return pipe_flow::inflow(colebrook, pipe[j], G, KVIS, Z[j], hj, scale[j]); }
  // Net discharge into the junction when the pump delivers q.
  double balance(double q) const {
    double hj = head(q), s = q;
    for (int j = 1; j <= N; ++j) s += inflow(j, hj);
    return s;
  }
  // The pump discharge that balances the junction, within the bracket
  // [lo, hi] (the program's bracket search finds one), to 1e-12 of it.
  double pump_discharge(double lo, double hi) const {
    return find_root([this](double q) { return balance(q); }, lo, hi);
  }
};

}  // namespace models
