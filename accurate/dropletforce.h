// dropletforce: the net axial surface-tension force on a droplet in a
// conical tube, in closed form.
#pragma once

#include "accurate/accurate.h"

namespace accurate {

// The droplet of one run: the data items as the program holds them (singles), angles in degrees.
struct Droplet {
  double R, X;   // tube radius at the narrow end, droplet length along the axis
  double TH;     // contact angle, degrees
  double PI;     // pi as the data give it
  double SIGMA;  // surface tension

  static Droplet of(const RunView& run);

  // The net axial force at a cone angle of `degrees`, every angle turned to
  // radians with `pi`: the wide end (radius R + X tan a) pulls at
  // cos(TH + a), the narrow end (radius R) at cos(TH - a), each along its
  // whole circumference.
  double force(double degrees, double pi) const;
  // The pull of the wide end's whole circumference, 2 pi SIGMA (R + X tan a):
  // a bound for either end's term.
  double end_pull(double degrees, double pi) const;
  // The axial pulls of the wide and the narrow end, whose difference is the
  // force: 2 pi SIGMA (R + X tan a) cos(TH + a) and 2 pi SIGMA R cos(TH - a).
  double wide_pull(double degrees, double pi) const;
  double narrow_pull(double degrees, double pi) const;
};

// The force at 0, 6 and 12 degrees in closed form with the data's PI, beside
// the printed FORCE rows; the bound is the single roundings in each end's
// term and the template's 6 decimals.
std::vector<Row> dropletforce(const RunView& run);

// A radius or droplet length that is not positive, a negative surface
// tension, a contact angle outside 0..180 degrees, or a PI that is not pi.
std::vector<std::string> dropletforce_data(const RunView& record);

}  // namespace accurate
