// Numeric templates: parsed once into a field description, then written.
#include <algorithm>
#include <charconv>
#include <cstdint>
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

void append_formatted(std::string& out, const NumericTemplate& tmpl, float value) {
  // |value| to `after` decimals: digits x 10^-after, without leading zeros;
  // from one exact product where a double holds it, else from the exact
  // expansion.
  char text[24];
  std::string_view digits;
  RoundedDecimal rounded;
  std::uint64_t scaled = 0;
  if (scaled_to_whole(value, tmpl.after, scaled)) {
    if (scaled != 0) digits = std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, scaled).ptr - text));
  } else {
    rounded = round_to_decimals(value, tmpl.after);
    digits = rounded.digits;
  }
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

  // The whole text in place, the buffer grown once.
  const std::size_t field = static_cast<std::size_t>(size > width ? size + 1 : width);
  const std::size_t from = out.size();
  out.resize(from + tmpl.prefix.size() + field + tmpl.suffix.size());
  char* at = std::copy(tmpl.prefix.begin(), tmpl.prefix.end(), out.data() + from);
  if (size > width) {
    *at++ = '%';  // too wide: the number in full
  } else {
    at = std::fill_n(at, width - size, ' ');
  }
  if (negative) *at++ = '-';
  if (whole > 0) {
    at = std::copy_n(digits.data(), whole, at);
  } else if (zero_before_point) {
    *at++ = '0';
  }
  if (tmpl.point) {
    *at++ = '.';
    at = std::fill_n(at, decimals - (static_cast<int>(digits.size()) - whole), '0');
    at = std::copy(digits.begin() + whole, digits.end(), at);
  }
  std::copy(tmpl.suffix.begin(), tmpl.suffix.end(), at);
}

std::string format_with(const NumericTemplate& tmpl, float value) {
  std::string out;
  append_formatted(out, tmpl, value);
  return out;
}

}  // namespace console
