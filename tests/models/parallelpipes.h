// Pipes in parallel sharing one head loss and carrying a given total
// discharge, in double, with the data as the program holds them (each the
// single nearest its decimal): the discharge of each pipe at a head loss,
// the head loss at which they carry the total, and the pressure at B, with
// the program's explicit discharge relation or with Colebrook-White.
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

struct Parallelpipes {
  int N = 0, II = 0;                  // parallel pipes; bisection steps
  double QQ = 0, RH0 = 0, KVIS = 0;   // total discharge, density, kinematic viscosity
  double PA = 0, ZA = 0, ZB = 0, G = 0;  // pressure at A (psi), elevations of A and B, gravity
  std::vector<pipe_flow::Pipe> pipe;  // pipes 1 to N
  bool colebrook = false;             // Colebrook-White in place of the explicit relation
  std::vector<double> scale;          // pipe i's discharge times these

  // The data items in the order the program reads them, as singles.
  static Parallelpipes from(const std::vector<std::string>& lines) {
    Items items(lines);
    Parallelpipes p;
    p.N = static_cast<int>(items.single());
    for (double* item : {&p.QQ, &p.RH0, &p.KVIS, &p.PA, &p.ZA, &p.ZB, &p.G}) *item = items.single();
    p.II = static_cast<int>(items.single());
    for (int i = 0; i < p.N; ++i) p.pipe.push_back(read_pipe(items));
    p.scale.assign(p.N, 1.0);
    return p;
  }

  // Discharge of pipe i (from 0) at the square root s of the head loss.
  double q(int i, double s) const {
    double h = s * s;
    return scale[i] * pipe_flow::discharge_by(colebrook, pipe[i], G, KVIS, h);
  }
  double total(double s) const {
    double sum = 0;
    for (int i = 0; i < N; ++i) sum += q(i, s);
    return sum;
  }
  // The upper end of the program's bracket: the square root of pipe 1's head
  // loss alone carrying QQ with f = 0.02, rounded to single as it is stored.
  double smax() const {
    const pipe_flow::Pipe& p = pipe[0];
    return pipe_flow::single(std::sqrt(pipe_flow::single(pipe_flow::single(.02) * p.l * QQ * QQ /
                                                         (pipe_flow::single(1.5708) * G * std::pow(p.d, 5)))));
  }
  // The square root of the head loss at which the pipes carry QQ, to 1e-12
  // of the bracket [smax / 1024, smax], which must hold it.
  double root() const {
    return find_root([this](double s) { return total(s) - QQ; }, smax() / 1024, smax());
  }
  // The pressure at B (psi) for head loss hf: the energy balance from A.
  double pb(double hf) const { return (ZA - ZB - hf) * RH0 * G / 144 + PA; }
};

}  // namespace models
