// One pipe with friction and minor losses under a given total head loss, in
// double, with the data as the program holds them (each the single nearest
// its decimal): the discharge for a friction factor, the friction factor
// for a discharge, and the fixed point of that substitution, with the
// program's explicit relations or with Colebrook-White.
#pragma once

#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"
#include "tests/models/pipe_flow.h"

namespace models {

struct Minorlosses {
  pipe_flow::Pipe pipe{};                     // length L, diameter D, roughness EPS
  double NU = 0, HF = 0, K = 0, G = 0, PI = 0;  // viscosity, total head loss, minor-loss sum, gravity, the data's pi
  double F = 0;                               // the starting friction factor
  bool colebrook = false;                     // Colebrook-White in place of the explicit relations
  double f_scale = 1, q_scale = 1;            // the friction factor and the discharge times these

  // The data items in the order the program reads them, as singles.
  static Minorlosses from(const std::vector<std::string>& lines) {
    Items items(lines);
    Minorlosses m;
    for (double* item : {&m.pipe.d, &m.NU, &m.pipe.eps, &m.pipe.l, &m.HF, &m.K, &m.G, &m.PI, &m.F})
      *item = items.single();
    return m;
  }

  // The friction part of the loss for friction factor f: HF = (f L/D + K)
  // V^2/(2 g) gives h = HF/(1 + K D/(f L)).
  double friction_loss(double f) const { return HF / (1 + K * pipe.d / (f * pipe.l)); }
  // Discharge for friction factor f: the discharge at its friction loss.
  double q(double f) const {
    double h = friction_loss(f);
    return q_scale * pipe_flow::discharge_by(colebrook, pipe, G, NU, h);
  }
  // Reynolds number of discharge q, with PI as the data give it.
  double re(double q) const { return 4 * q / (PI * NU * pipe.d); }
  // The friction factor that discharge q gives: one pass of the substitution.
  double pass(double f) const {
    double r = re(q(f)), eps_over_d = pipe.eps / pipe.d;
    return f_scale * (colebrook ? pipe_flow::colebrook_factor(eps_over_d, r) : pipe_flow::friction_factor(eps_over_d, r));
  }
  // The fixed point f = pass(f) among the factors of turbulent pipe flow,
  // [0.005, 0.05], to 1e-12 of that range.
  double factor() const {
    return find_root([this](double f) { return pass(f) - f; }, 0.005, 0.05);
  }
  // The factors of `passes` passes from F, F itself first.
  std::vector<double> passes(int count) const {
    std::vector<double> f{F};
    // Every pass once, as the program makes them.
    for (int k = 1; k <= count; ++k) f.push_back(pass(f.back()));
    return f;
  }
};

}  // namespace models
