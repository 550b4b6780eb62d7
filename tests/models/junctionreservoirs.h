// Reservoirs joined by pipes at one junction, in double, with the data as
// the program holds them (each the single nearest its decimal): each pipe's
// discharge into the junction at an elevation, and the elevation at which
// they balance, with the program's explicit discharge relation or with
// Colebrook-White.
#pragma once

#include <algorithm>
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

struct Junctionreservoirs {
  int N = 0, II = 0;          // reservoirs; II is read and echoed only
  double G = 0, KVIS = 0;     // gravity, kinematic viscosity
  std::vector<pipe_flow::Pipe> pipe;  // pipes 1 to N
  std::vector<double> Z;              // the elevation of reservoir 1 to N
  bool colebrook = false;             // Colebrook-White in place of the explicit relation
  std::vector<double> scale;          // pipe i's discharge times these

  // The data items in the order the program reads them, as singles.
  static Junctionreservoirs from(const std::vector<std::string>& lines) {
    Items items(lines);
    Junctionreservoirs j;
    j.N = static_cast<int>(items.single());
    for (double* item : {&j.G, &j.KVIS}) *item = items.single();
    j.II = static_cast<int>(items.single());
    for (int i = 0; i < j.N; ++i) {
      j.pipe.push_back(read_pipe(items));
      j.Z.push_back(items.single());
    }
    j.scale.assign(j.N, 1.0);
    return j;
  }

  // Discharge of pipe i (from 0) into the junction at elevation hj
  // (negative when its reservoir lies below the junction).
  double inflow(int i, double hj) const { return pipe_flow::inflow(colebrook, pipe[i], G, KVIS, Z[i], hj, scale[i]); }
  double sum(double hj) const {
    double s = 0;
    for (int i = 0; i < N; ++i) s += inflow(i, hj);
    return s;
  }
  // The junction elevation that balances the discharges: between the lowest
  // and the highest reservoir, to 1e-12 of that range.
  double junction() const {
    return find_root([this](double h) { return sum(h); }, *std::min_element(Z.begin(), Z.end()),
                     *std::max_element(Z.begin(), Z.end()));
  }
};

}  // namespace models
