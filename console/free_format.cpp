// Free format: the way print_real and print_int write a number.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"

namespace console {

std::string free_format(float value) {
  if (!std::isfinite(value)) fail(Fault::DivisionByZero);
  if (value == 0.0f) return " 0 ";
  std::string out = value < 0 ? "-" : " ";

  // Seven significant digits, rounded from the exact binary value with a
  // half going away from zero, as templates round: a single's exact decimal
  // expansion has fewer than 120 significant digits.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.119e", std::fabs(static_cast<double>(value)));
  std::string exact;
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (*p != '.') exact += *p;
  int e = std::atoi(p + 1);
  std::string digits = exact.substr(0, 7);
  if (exact[7] >= '5') {
    int i = 6;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits = "1000000";
      ++e;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int k = static_cast<int>(digits.size());

  int fixed_width = e >= 0 ? std::max(k, e + 1) : k - e - 1;
  if (fixed_width <= 7) {
    if (e >= 0) {
      if (k <= e + 1) {
        out += digits + std::string(e + 1 - k, '0');
      } else {
        out.append(digits, 0, e + 1).append(".").append(digits, e + 1);
      }
    } else {
      out.append(".").append(-e - 1, '0').append(digits);
    }
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out.append(".").append(digits, 1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    out += exp;
  }
  return out + " ";
}

}  // namespace console
