// pumpjunction: a pump line from a suction reservoir to a junction, and
// pipes from the junction to reservoirs; the pump discharge and junction
// head that balance the junction, with the explicit friction relations and
// with Colebrook-White.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accurate/accurate.h"
#include "accurate/pipe_flow.h"

namespace accurate {

// The system in double, with the data as the program holds them (each the
// single nearest its decimal).
struct PumpJunction {
  int N = 0, II = 0;                      // pipes from the junction to reservoirs; bracket and bisection steps
  double G = 0, KVIS = 0, DQQ = 0;        // gravity, kinematic viscosity, pump-discharge step
  double A0 = 0, A1 = 0, A2 = 0, A3 = 0;  // pump head A0 + A1 q + A2 q^2 + A3 q^3
  std::vector<double> Z;                  // reservoir elevation of pipe 0 (the pump line's suction) to N
  std::vector<pipe_flow::Pipe> pipe;      // pipe 0 is the pump line
  bool colebrook = false;                 // Colebrook-White in place of the explicit relations
  bool laminar = false;                   // f = 64/Re in place of either (before colebrook)
  std::vector<double> scale;              // the pump line's friction factor and pipe j's discharge, times these

  // The data items of a run, as the program stored them.
  static PumpJunction from(const RunView& run);

  // pi/4 in the pump line's area and Reynolds number: the program's 0.7854
  // in the explicit relation, as its notes define it; pi/4 itself in
  // Colebrook-White, the accurate relation.
  double quarter_pi() const;
  // Junction head for pump discharge q: suction level plus pump head minus the
  // pump line's loss f L q^2/(2 g a^2 D^5), a = quarter_pi(), Re = q/(a D nu).
  double head(double q) const;
  // Discharge of pipe j into the junction at head hj (negative when its
  // reservoir lies below the junction).
  double inflow(int j, double hj) const;
  // Net discharge into the junction when the pump delivers q.
  double balance(double q) const;
  // The pump discharge that balances the junction, bracketed out from `guess`
  // and refined to 1e-12 of the bracket; none where there is none.
  std::optional<double> pump_discharge(double guess) const;
};

// The printed pump discharge Q(0) and junction head HJ beside the balance
// of the same system, the bound being the last midpoint of II halvings of
// the step of DQQ that the bracket search ends in, single-precision noise in
// the sum and the printed digits; a root beyond II steps of DQQ comes out
// OUTSIDE; and Q(0) beside Colebrook-White's.
std::vector<Row> pumpjunction(const RunView& run);

// No reservoir pipes, no steps or a step that is not positive; a gravity or
// viscosity that is not positive; a length or diameter that is not
// positive, a negative roughness.
std::vector<std::string> pumpjunction_data(const RunView& record);

}  // namespace accurate
