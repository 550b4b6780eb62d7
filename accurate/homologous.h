// homologous: the homologous resizing of a turbomachine, in closed form.
// Equal head coefficients H/(N D)^2 and discharge coefficients Q/(N D^3) at
// the best-efficiency point give the diameter and speed for a required head
// and discharge; at a synchronous speed the diameter keeps the required
// head, and the discharge follows.
#pragma once

#include <array>

#include "accurate/accurate.h"

namespace accurate {

struct HomologousMachine {
  std::array<double, 15> H1{}, Q{}, E{};  // the measured characteristic: head, discharge, efficiency at points 1..15
  double HH = 0, QQ = 0;                  // the required head and discharge
  double NSYN = 0;                        // synchronous speed
  double D1 = 0, N1 = 0;                  // diameter and speed of the measured machine

  // The data items of a run, as the program holds them (singles).
  static HomologousMachine of(const RunView& run);

  // The best-efficiency point, 1 to 15: the first of equal maxima; 0 if no
  // efficiency is above 0.
  int best() const;
  double best_head() const { return H1[best() - 1]; }
  double best_discharge() const { return Q[best() - 1]; }

  // The diameter and speed that deliver HH and QQ at the best point.
  double sized_diameter() const;
  double sized_speed() const;

  // The synchronous speeds around n: NSYN/k and NSYN/(k + 1), k = floor(NSYN/n).
  double speed_above(double n) const;
  double speed_below(double n) const;
  // The nearer of them to the sized speed; on equal distances the lower.
  double chosen_speed() const;

  // At speed n: the diameter that keeps the required head, and the
  // discharge that machine delivers at its best point.
  double diameter_at(double n) const;
  double discharge_at(double n) const;
};

// The four sized figures in closed form beside the printed ones; the bound
// is the single-precision stores of each expression, the data's own
// rounding to single, and half a unit of the 7th printed digit. Without a
// best point, or with a sized speed above the synchronous one, there is no
// answer.
std::vector<Row> homologous(const RunView& run);

// Per record: a negative measured head or discharge, no efficiency above 0
// (no best point), and a required head or discharge, synchronous speed,
// measured diameter or speed that is not positive.
std::vector<std::string> homologous_data(const RunView& record);

}  // namespace accurate
