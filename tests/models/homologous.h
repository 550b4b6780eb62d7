// Homologous resizing of a turbomachine, in closed form, in double: equal
// head coefficients H/(N D)^2 and discharge coefficients Q/(N D^3) at the
// best-efficiency point give the diameter and speed for a required head and
// discharge; at a synchronous speed the diameter keeps the required head,
// and the discharge follows.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"

namespace models {

struct Homologous {
  std::array<double, 15> H1{}, Q{}, E{};  // the measured characteristic: head, discharge, efficiency at points 1..15
  double HH = 0, QQ = 0;                  // the required head and discharge
  double NSYN = 0;                        // synchronous speed
  double D1 = 0, N1 = 0;                  // diameter and speed of the measured machine

  // The data items in the order the program reads them, as decimals.
  static Homologous from(const std::vector<std::string>& lines) {
    Items items(lines);
    Homologous m;
    for (double& h : m.H1) h = items.decimal();
    for (double& q : m.Q) q = items.decimal();
    for (double& e : m.E) e = items.decimal();
    for (double* item : {&m.HH, &m.QQ, &m.NSYN, &m.D1, &m.N1}) *item = items.decimal();
    return m;
  }

  // The best-efficiency point, 1 to 15: the first of equal maxima; 0 if no
  // efficiency is above 0.
  int best() const {
    int ii = 0;
    double emax = 0;
    // Every point once; a strictly greater efficiency replaces.
    for (int i = 1; i <= 15; ++i) {
      if (E[i - 1] > emax) {
        ii = i;
        emax = E[i - 1];
      }
    }
    return ii;
  }
  double best_head() const { return H1[best() - 1]; }
  double best_discharge() const { return Q[best() - 1]; }

  // The diameter and speed that deliver HH and QQ at the best point.
  double sized_diameter() const { return D1 * std::pow(std::pow(QQ / best_discharge(), 2) * best_head() / HH, 0.25); }
  double sized_speed() const { return std::sqrt(HH / best_head()) * N1 * D1 / sized_diameter(); }

  // The synchronous speeds around n: NSYN/k and NSYN/(k + 1), k = floor(NSYN/n).
  double speed_above(double n) const { return std::floor(NSYN / std::floor(NSYN / n)); }
  double speed_below(double n) const { return std::floor(NSYN / (std::floor(NSYN / n) + 1)); }
  // The nearer of them to the sized speed; on equal distances the lower.
  double chosen_speed() const {
    double n = sized_speed(), above = speed_above(n), below = speed_below(n);
    return above - n < n - below ? above : below;
  }

  // At speed n: the diameter that keeps the required head, and the
  // discharge that machine delivers at its best point.
  double diameter_at(double n) const { return std::sqrt(HH / best_head()) * D1 * N1 / n; }
  double discharge_at(double n) const { return std::pow(diameter_at(n) / D1, 3) * best_discharge() * n / N1; }
};

}  // namespace models
