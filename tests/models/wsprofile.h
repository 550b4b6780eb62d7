// Steady gradually varied flow in a trapezoidal channel, in double, for one
// data set: the critical depth (Q^2 T = G A^3), the normal depth by
// Manning, the profile's dx/dy = (1 - Fr^2)/(S0 - Sf), energy and F+M; and
// the program's own stepping (Simpson pairs of depth increments) run in
// double.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Wsprofile {
  std::string UNIT;              // "SI", or anything else for US customary units
  double XL, B, Z, RN, S0, Q, YD;  // length, bottom width, side slope, Manning n, bed slope, discharge, control depth
  // Manning's exponents of the perimeter and the area: the program's
  // decimals, 4/3 and 10/3 in the exact relation.
  double e_p = 1.333, e_a = 3.333;

  // The data sets in the order the program reads them, numbers as decimals.
  static std::vector<Wsprofile> sets(const std::vector<std::string>& lines) {
    Items items(lines);
    std::vector<Wsprofile> out;
    while (!items.exhausted()) {
      Wsprofile s{items.text(), items.decimal(), items.decimal(), items.decimal(), items.decimal(),
                  items.decimal(), items.decimal(), items.decimal()};
      out.push_back(s);
    }
    return out;
  }

  bool si() const { return UNIT == "SI"; }
  double G() const { return si() ? 9.806001 : 32.2; }  // the program's gravity of each unit system
  double GAM() const { return si() ? 9802 : 62.4; }    // and its specific weight of water

  double area(double y) const { return (Z * y + B) * y; }
  double perimeter(double y) const { return B + 2 * y * std::sqrt(Z * Z + 1); }
  // Froude number squared, Q^2 T / (G A^3).
  double froude2(double y) const { return Q * Q * (B + 2 * Z * y) / (G() * std::pow(area(y), 3)); }
  // Manning's friction slope n^2 Q^2 P^e_p / A^e_a (n / 1.486 in US units).
  double friction(double y) const {
    double n = si() ? RN : RN / 1.486;
    return n * n * Q * Q * std::pow(perimeter(y), e_p) / std::pow(area(y), e_a);
  }
  // Distance per unit of depth of gradually varied flow.
  double dxdy(double y) const { return (1 - froude2(y)) / (S0 - friction(y)); }
  // Specific energy: depth plus velocity head.
  double energy(double y) const { return y + Q * Q / (2 * G() * area(y) * area(y)); }
  // Specific force times GAM: first moment of the area plus Q^2/(G A).
  double force(double y) const { return GAM() * (y * y * (B / 2 + Z * y / 3) + Q * Q / (G() * area(y))); }

  // The critical depth within the program's bracket [0, 30], to 1e-12 of it.
  double critical_depth() const {
    return find_root([this](double y) { return 1 - froude2(y); }, 1e-3, 30);
  }
  // The normal depth within the program's bracket [0, 40] (S0 > 0).
  double normal_depth() const {
    return find_root([this](double y) { return S0 - friction(y); }, 1e-3, 40);
  }

  // The program's stepping in double: n depth increments of dy from yd in
  // the direction sg, Simpson's rule over each pair, and the depth
  // interpolated linearly back to XL in the pair that passes it.
  struct Pair {
    double y0, y1, y2;  // the depths at the pair's start, middle and end
    double dx, x;       // the pair's length and the distance at its end
  };
  struct Profile {
    std::vector<Pair> pairs;  // every pair computed
    double x_last = 0, y_last = 0;  // the last row within XL
    bool passed = false;
    double y_at_xl = 0;  // the depth at XL, if passed
  };
  Profile simpson_profile(double yd, double sg, double dy, int n) const {
    Profile p;
    double x = 0, y = yd;
    // Pairs of increments until n are taken or the distance passes XL.
    for (int i = 1; i <= n; i += 2) {
      double y1 = yd + i * sg * dy, y2 = yd + (i + 1) * sg * dy;
      double dx = (dxdy(y) + dxdy(y2) + 4 * dxdy(y1)) * dy / 3;
      x += dx;
      p.pairs.push_back({y, y1, y2, dx, x});
      if (x > XL) {
        p.passed = true;
        p.y_at_xl = y2 - (x - XL) * sg * 2 * dy / dx;
        return p;
      }
      y = y2;
      p.x_last = x;
      p.y_last = y;
    }
    return p;
  }
};

}  // namespace models
