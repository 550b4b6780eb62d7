// The integrand of simpsonrule and simpsonsum, G(Y) = 3.5 Y + ln Y +
// 40 sin(K Y) with K = 1.57, integrated from 1 to 2 in 20 intervals (the
// programs' constants, not data); its antiderivative gives the integral in
// closed form.
#pragma once

#include <cmath>

namespace models {

struct SimpsonIntegral {
  double K = 1.57;  // the factor inside the sine, as the problem states it
  double a = 1, b = 2;
  int intervals = 20;

  double g(double y) const { return 3.5 * y + std::log(y) + 40 * std::sin(K * y); }
  // The antiderivative of G: 1.75 y^2 + y ln y - y - (40 / K) cos(K y).
  double antiderivative(double y) const { return 1.75 * y * y + y * std::log(y) - y - 40 / K * std::cos(K * y); }
  double integral(double from, double to) const { return antiderivative(to) - antiderivative(from); }
  double h() const { return (b - a) / intervals; }
  // dG/dK, whose integral is how the integral moves with K.
  double dg_dk(double y) const { return 40 * y * std::cos(K * y); }
};

}  // namespace models
