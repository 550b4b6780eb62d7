// Free format: the way print_real and print_int write a number.
#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.h"

namespace console {

std::string free_format(float value) {
  if (!std::isfinite(value)) fail(Fault::DivisionByZero);
  if (value == 0.0f) return " 0 ";
  std::string out = value < 0 ? "-" : " ";

  // Seven significant digits, rounded from the exact binary value with a
  // half going away from zero, as templates round; trailing zeros dropped.
  RoundedDecimal rounded = round_to_digits(value, 7);
  std::string& digits = rounded.digits;
  std::size_t zeros = digits.size() - 1 - digits.find_last_not_of('0');
  digits.resize(digits.size() - zeros);
  int k = static_cast<int>(digits.size());
  int e = rounded.place + static_cast<int>(zeros) + k - 1;  // the exponent of the first digit

  int fixed_width = e >= 0 ? std::max(k, e + 1) : k - e - 1;
  if (fixed_width <= 7) {
    if (e >= 0) {
      if (k <= e + 1) {
        out.append(digits).append(e + 1 - k, '0');
      } else {
        out.append(digits, 0, e + 1).append(".").append(digits, e + 1);
      }
    } else {
      out.append(".").append(-e - 1, '0').append(digits);
    }
  } else {
    out += digits[0];
    if (k > 1) out.append(".").append(digits, 1);
    // The exponent in two digits, as a single's range needs: E+07, E-45.
    int magnitude = e < 0 ? -e : e;
    out += e < 0 ? "E-" : "E+";
    out += static_cast<char>('0' + magnitude / 10);
    out += static_cast<char>('0' + magnitude % 10);
  }
  out += ' ';
  return out;
}

}  // namespace console
