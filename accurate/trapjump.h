// trapjump: a hydraulic jump in a trapezoidal channel, from half the
// critical depth to its conjugate depth of equal momentum function.
#pragma once

#include <optional>

#include "accurate/accurate.h"

namespace accurate {

// The channel and its flow, in double: the physical relations of the jump.
struct JumpChannel {
  double G, Q, B, M;  // gravity, discharge, bottom width, side slope

  // Whether the channel has a critical depth at all: a positive discharge
  // and gravity, and a section that widens upward from a width that is not
  // negative.
  bool physical() const;
  double area(double y) const { return (M * y + B) * y; }
  // Froude number squared, Q^2 T / (G A^3).
  double froude2(double y) const;
  // First moment of the area about the surface plus Q^2/(G A): equal at the
  // two depths of a jump.
  double momentum(double y) const;
  // Specific energy: depth plus velocity head.
  double energy(double y) const;
  double velocity(double y) const { return Q / area(y); }

  // The critical depth (Q^2 T = G A^3) to 1e-12, bracketed out from the
  // depth of a rectangle of width B (or a triangle of slope M); none where
  // the channel is not physical.
  std::optional<double> critical_depth() const;
  // The depth above yc whose momentum function equals that of y1 (< yc),
  // bracketed upward from 3 yc; none if it cannot be bracketed.
  std::optional<double> conjugate_depth(double y1, double yc) const;
};

// The critical depth YC, the conjugate depth Y2 and the head loss LOSS,
// the jump taken from Y1 = YC/2 as the program takes it. The bounds: the
// full last bracket of 15 passes over [0, 16] for YC (the 15th tested depth
// is printed), that of [YC, 3 YC] for Y2, YC's error carried through Y1,
// the printed digits and single roundoff. A depth that either fixed bracket
// cannot reach comes out outside, and the row says so.
std::vector<Row> trapjump(const RunView& run);

// A width, discharge, gravity or specific weight that the physics has not.
std::vector<std::string> trapjump_data(const RunView& record);

}  // namespace accurate
