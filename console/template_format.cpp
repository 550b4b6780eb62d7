// Numeric templates: parsed once into a field description, then written.
#include <cmath>
#include <cstdio>
#include <string>

#include "console/console.h"

namespace console {

NumericTemplate parse_template(std::string_view text) {
  // The field is the first run of the shape #*[.#*] that holds a '#'.
  for (std::size_t start = 0; start < text.size(); ++start) {
    std::size_t i = start;
    int before = 0, after = 0;
    bool point = false;
    while (i < text.size() && text[i] == '#') ++before, ++i;
    if (i < text.size() && text[i] == '.') {
      point = true;
      ++i;
      while (i < text.size() && text[i] == '#') ++after, ++i;
    }
    // More decimals than a single's exact expansion has are not a field.
    if (after > 100) fail(Fault::IllegalFunctionCall, "(template with more than 100 decimals)");
    if (before + after > 0) {
      return {std::string(text.substr(0, start)), std::string(text.substr(i)), before, point, after};
    }
  }
  fail(Fault::IllegalFunctionCall, "(template without a digit position: \"" + std::string(text) + "\")");
}

namespace {

// |value| rounded to `decimals` places, half away from zero, from its exact
// binary value: the whole part without leading zeros ("" for zero) and the
// decimals.
void round_exact(float value, int decimals, std::string& whole, std::string& fraction) {
  // A single's exact decimal expansion has at most 149 decimals.
  char buf[224];
  std::snprintf(buf, sizeof buf, "%.150f", std::fabs(static_cast<double>(value)));
  std::string text = buf;
  std::size_t point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1, decimals);
  bool up = text[point + 1 + decimals] >= '5';
  for (std::size_t i = digits.size(); up && i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      up = false;
    }
  }
  if (up) digits.insert(digits.begin(), '1');
  whole = digits.substr(0, digits.size() - decimals);
  fraction = digits.substr(digits.size() - decimals);
  whole.erase(0, whole.find_first_not_of('0'));
}

}  // namespace

std::string format_with(const NumericTemplate& tmpl, float value) {
  std::string whole, fraction;
  round_exact(value, tmpl.after, whole, fraction);
  bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  bool negative = value < 0 && !zero;

  std::string tail = tmpl.point ? std::string(".").append(fraction) : "";
  std::string sign = negative ? "-" : "";
  std::string number = sign + (whole.empty() && tmpl.before >= 1 ? "0" : whole) + tail;
  std::size_t width = tmpl.before + (tmpl.point ? 1 : 0) + tmpl.after;
  if (number.size() > width && negative && whole.empty()) number = sign + tail;
  if (number.size() > width) return tmpl.prefix + "%" + number + tmpl.suffix;
  return tmpl.prefix + std::string(width - number.size(), ' ') + number + tmpl.suffix;
}

}  // namespace console
