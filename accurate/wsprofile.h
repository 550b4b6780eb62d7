// wsprofile: steady gradually varied flow in a trapezoidal channel, one
// data set at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accurate/accurate.h"

namespace accurate {

// One data set's channel and flow, in double: the critical depth
// (Q^2 T = G A^3), the normal depth by Manning, the profile's
// dx/dy = (1 - Fr^2)/(S0 - Sf), energy and F+M; and the program's own
// stepping (Simpson pairs of depth increments) run in double.
struct WsChannel {
  std::string UNIT;                // "SI", or anything else for US customary units
  double XL, B, Z, RN, S0, Q, YD;  // length, bottom width, side slope, Manning n, bed slope, discharge, control depth
  // Manning's exponents of the perimeter and the area: the program's
  // decimals, 4/3 and 10/3 in the exact relation.
  double e_p = 1.333, e_a = 3.333;

  // Set `set` of a run, its numbers as the program holds them (singles).
  static WsChannel of(const RunView& run, int set);

  bool si() const { return UNIT.size() == 2 && UNIT[0] == 'S' && UNIT[1] == 'I'; }  // UNIT == "SI", without a call
  double G() const { return si() ? 9.806001 : 32.2; }  // the program's gravity of each unit system
  double GAM() const { return si() ? 9802 : 62.4; }    // and its specific weight of water
  // A positive discharge in a section that widens upward from a width that
  // is not negative, with a positive roughness.
  bool physical() const;

  double area(double y) const { return (Z * y + B) * y; }
  double perimeter(double y) const;
  // Froude number squared, Q^2 T / (G A^3).
  double froude2(double y) const;
  // Manning's friction slope n^2 Q^2 P^e_p / A^e_a (n / 1.486 in US units).
  double friction(double y) const;
  // Distance per unit of depth of gradually varied flow.
  double dxdy(double y) const { return (1 - froude2(y)) / (S0 - friction(y)); }
  double energy(double y) const;  // depth plus velocity head
  double force(double y) const;   // specific force times GAM

  // The critical depth, bracketed out from the rectangle's (or triangle's)
  // and refined to 1e-12; none for a channel that is not physical.
  std::optional<double> critical_depth() const;
  // The normal depth likewise, from the wide channel's; none on a bed
  // slope that is not positive.
  std::optional<double> normal_depth() const;
  // The distance along the profile from depth `from` to depth `to`, the
  // integral of dx/dy by adaptive quadrature to 1e-10 of `size`, a
  // distance it is part of, or of its own size (size 0).
  double distance(double from, double to, double size = 0) const;

  // The program's stepping in double: n depth increments of dy from yd in
  // the direction sg, Simpson's rule over each pair, and the depth
  // interpolated linearly back to XL in the pair that passes it.
  struct Pair {
    double y0, y1, y2;  // the depths at the pair's start, middle and end
    double dx, x;       // the pair's length and the distance at its end
  };
  struct Profile {
    std::vector<Pair> pairs;        // every pair computed
    double x_last = 0, y_last = 0;  // the last row within XL
    bool passed = false;
    double y_at_xl = 0;  // the depth at XL, if passed
  };
  Profile simpson_profile(double yd, double sg, double dy, int n) const;
};

// A bound for the single-precision roundoff of a profile's distance: for
// each pair, its three dx/dy values, then three roundings of DX (DY, the
// Simpson sum, DX itself) and one of the running distance.
double distance_roundoff(const WsChannel& ch, const WsChannel::Profile& profile, double dy);

// Per data set: the normal depth YN (on a positive bed slope), the critical
// depth YC, and the end of the profile: the distance of its last row when
// it stops short of the channel length, or the depth at the channel length
// when it passes it. The depths are allowed half the last bracket of 15
// halvings of [0, 40] and [0, 30]; the profile the bias of the same Simpson
// pairs run in double, single roundoff and the printed digits. A depth
// outside a fixed bracket, a profile that cannot reach its end, or a
// distance the program replaced by the channel length comes out outside.
std::vector<Row> wsprofile(const RunView& run);

// Whether every row wsprofile(run) gives is sure to be ok at `tolerance`,
// found at a small part of its cost, for a run that wants its warnings
// alone: false wherever that is not shown (the check then decides).
// The critical depth is found as the check finds it; the normal depth is
// held between two depths where the friction function's signs differ (it
// falls with the depth, so its one root lies between); the program's
// stepping is run in double as the check runs it, and the printed end is
// within half its last digit of it (so within the check's bound, which
// adds the stepping's bias to that); the accurate end is within the
// tolerance by one 15-point quadrature of each distance, far beyond its
// error estimate, on a stretch that keeps clear of the normal depth, as
// the check's finer quadratures need.
bool wsprofile_sure_ok(const RunView& run, double tolerance);

// A unit text that means "SI" but is not it exactly, and lengths, widths,
// slopes, roughness and discharge that the physics has not.
std::vector<std::string> wsprofile_data(const RunView& record);

}  // namespace accurate
