// junctionreservoirs: reservoirs joined by pipes at one junction; the
// junction elevation at which the discharges into it balance, with the
// explicit discharge relation and with Colebrook-White.
#pragma once

#include <string>
#include <vector>

#include "accurate/accurate.h"
#include "accurate/pipe_flow.h"

namespace accurate {

// The network in double, with the data as the program holds them (each the
// single nearest its decimal).
struct JunctionReservoirs {
  int N = 0;                          // reservoirs, each with its pipe
  double G = 0, KVIS = 0;             // gravity, kinematic viscosity
  std::vector<pipe_flow::Pipe> pipe;  // pipes 1 to N, from index 0
  std::vector<double> Z;              // the elevation of reservoir 1 to N
  bool colebrook = false;             // Colebrook-White in place of the explicit relation
  bool laminar = false;               // f = 64/Re in place of either (before colebrook)
  std::vector<double> scale;          // pipe i's discharge times these

  // The data items of a run, as the program stored them.
  static JunctionReservoirs from(const RunView& run);

  // Discharge of pipe i (from 0) into the junction at elevation hj
  // (negative when its reservoir lies below the junction).
  double inflow(int i, double hj) const;
  // The net discharge into the junction: it falls as the junction rises.
  double sum(double hj) const;
  // The junction elevation that balances the discharges: between the lowest
  // and the highest reservoir, to 1e-12 of that range.
  double junction() const;
};

// The printed junction elevation and Q(1) beside the balance of the same
// network, the bound being the last bracket of 15 halvings of
// [min(1, lowest Z), max(-1, highest Z)], single-precision noise in the sum
// and the printed digits; and the elevation beside Colebrook-White's.
std::vector<Row> junctionreservoirs(const RunView& run);

// No reservoirs; a length or diameter that is not positive, a negative
// roughness; a viscosity or gravity that is not positive.
std::vector<std::string> junctionreservoirs_data(const RunView& record);

}  // namespace accurate
