// Numeric templates: parsed once into a field description, then written.
#include <algorithm>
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

std::string format_with(const NumericTemplate& tmpl, float value) {
  // |value| to `after` decimals: digits x 10^-after, without leading zeros.
  RoundedDecimal rounded = round_to_decimals(value, tmpl.after);
  const std::string& digits = rounded.digits;
  int decimals = tmpl.after;
  int whole = std::max(static_cast<int>(digits.size()) - decimals, 0);  // digits before the point
  bool negative = value < 0 && !digits.empty();  // a value rounded to zero has no minus sign

  // The number: sign, whole digits (a "0" for none, where there is a digit
  // position before the point), point and decimals. A negative value below
  // one gives up that "0" before it counts as too wide.
  int width = tmpl.before + (tmpl.point ? 1 : 0) + decimals;
  int tail = tmpl.point ? 1 + decimals : 0;
  bool zero_before_point = whole == 0 && tmpl.before >= 1;
  if (negative && zero_before_point && 2 + tail > width) zero_before_point = false;
  int size = (negative ? 1 : 0) + (zero_before_point ? 1 : whole) + tail;

  std::string out;
  out.reserve(tmpl.prefix.size() + static_cast<std::size_t>(std::max(width, size + 1)) + tmpl.suffix.size());
  out += tmpl.prefix;
  if (size > width) {
    out += '%';  // too wide: the number in full
  } else {
    out.append(static_cast<std::size_t>(width - size), ' ');
  }
  if (negative) out += '-';
  if (whole > 0) {
    out.append(digits, 0, static_cast<std::size_t>(whole));
  } else if (zero_before_point) {
    out += '0';
  }
  if (tmpl.point) {
    out += '.';
    out.append(static_cast<std::size_t>(decimals - (static_cast<int>(digits.size()) - whole)), '0');
    out.append(digits, static_cast<std::size_t>(whole));
  }
  out += tmpl.suffix;
  return out;
}

}  // namespace console
