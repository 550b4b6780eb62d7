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

namespace {

// Writes `pair` (below 100) as two digits right to left before `at`: one
// division for two digits. Returns where they start.
char* two_digits(char* at, std::uint64_t pair) {
  *--at = static_cast<char>('0' + pair % 10);
  *--at = static_cast<char>('0' + pair / 10);
  return at;
}

// The number of a template's field from |value| 10^decimals rounded to
// `scaled`, written right to left before `end` (at most 31 characters: 12
// decimals, the point, 16 whole digits, a "0" and a sign): sign, whole digits (a "0" for none, where the
// field has a digit position before the point), point and decimals. A
// negative value below one gives up that "0" before it counts as too
// wide. Returns where the number starts.
char* field_of(const NumericTemplate& tmpl, bool negative, std::uint64_t scaled, char* end) {
  char* at = end;
  // The decimals, zeros included, then the point.
  int k = 0;
  for (; k + 2 <= tmpl.after; k += 2, scaled /= 100) at = two_digits(at, scaled % 100);
  if (k < tmpl.after) {
    *--at = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  if (tmpl.point) *--at = '.';
  const int width = tmpl.before + (tmpl.point ? 1 : 0) + tmpl.after;
  const int tail = static_cast<int>(end - at);
  if (scaled == 0) {
    bool zero_before_point = tmpl.before >= 1;
    if (negative && zero_before_point && 2 + tail > width) zero_before_point = false;
    if (zero_before_point) *--at = '0';
  }
  // Bound: the whole digits, at most 16 (scaled is below 2^53).
  for (; scaled >= 10; scaled /= 100) at = two_digits(at, scaled % 100);
  if (scaled > 0) *--at = static_cast<char>('0' + scaled);
  if (negative) *--at = '-';
  return at;
}

}  // namespace

void append_formatted(std::string& out, const NumericTemplate& tmpl, float value) {
  const int width = tmpl.before + (tmpl.point ? 1 : 0) + tmpl.after;
  std::uint64_t scaled = 0;
  // From one exact product where a double holds it (then at most 12
  // decimals and 16 whole digits): the field written in place.
  if (scaled_to_whole(value, tmpl.after, scaled)) {
    char field[48];
    char* const end = field + sizeof field;
    const char* at = field_of(tmpl, value < 0 && scaled != 0, scaled, end);
    const int size = static_cast<int>(end - at);
    const std::size_t padding = static_cast<std::size_t>(size > width ? 1 : width - size);
    const std::size_t length = tmpl.prefix.size() + padding + static_cast<std::size_t>(size) + tmpl.suffix.size();
    // Written in place at the end of `out`: the padding's blanks appended,
    // then the prefix, the number and the suffix over them.
    const std::size_t from = out.size();
    out.append(length, ' ');
    char* put = out.data() + from;
    put = std::copy(tmpl.prefix.begin(), tmpl.prefix.end(), put);
    if (size > width) *put = '%';  // too wide: the number in full after a "%"
    put = std::copy(at, static_cast<const char*>(end), put + padding);
    std::copy(tmpl.suffix.begin(), tmpl.suffix.end(), put);
    return;
  }
  // Elsewhere from the exact expansion: |value| to `after` decimals, digits
  // x 10^-after without leading zeros, laid out as field_of lays them.
  const RoundedDecimal rounded = round_to_decimals(value, tmpl.after);
  const std::string& digits = rounded.digits;
  int decimals = tmpl.after;
  int whole = std::max(static_cast<int>(digits.size()) - decimals, 0);  // digits before the point
  bool negative = value < 0 && !digits.empty();  // a value rounded to zero has no minus sign
  int tail = tmpl.point ? 1 + decimals : 0;
  bool zero_before_point = whole == 0 && tmpl.before >= 1;
  if (negative && zero_before_point && 2 + tail > width) zero_before_point = false;
  int size = (negative ? 1 : 0) + (zero_before_point ? 1 : whole) + tail;
  out += tmpl.prefix;
  if (size > width) {
    out += '%';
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
}

std::string format_with(const NumericTemplate& tmpl, float value) {
  std::string out;
  append_formatted(out, tmpl, value);
  return out;
}

}  // namespace console
