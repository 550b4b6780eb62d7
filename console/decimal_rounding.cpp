// Decimal rounding of a single's exact binary value, a half going away from
// zero: the one rounding behind free format and templates.
//
// A single is exactly a double, and the double's seventeen significant
// digits (correctly rounded) decide almost every case: rounding to nearest
// is monotone, so when those digits are not themselves a half of the place
// rounded to, the exact value lies on the same side of every half as they
// do. When they are a half, the exact value is on it, just above or just
// below: the significand and its power of two tell an exact half apart, and
// a near half is settled by the full exact expansion.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace console {

namespace {

// The first seventeen significant digits of |value|, correctly rounded, and
// the exponent of the first: |value| ~ d.dddddddddddddddd x 10^exponent.
struct Seventeen {
  char digits[17];
  int exponent;
};

Seventeen seventeen_digits(float value) {
  // "d.dddddddddddddddde+xx" or "e-xxx": at most 24 characters.
  char text[32];
  std::to_chars_result end =
      std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(value)), std::chars_format::scientific, 16);
  Seventeen s;
  s.digits[0] = text[0];
  for (int i = 1; i < 17; ++i) s.digits[i] = text[i + 1];
  std::from_chars(text + 19 + (text[19] == '+' ? 1 : 0), end.ptr, s.exponent);
  return s;
}

// Adds one unit in the last place of a string of decimal digits ("" is 0).
void add_one(std::string& digits) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
}

// Whether |value| is exactly an odd multiple of half of 10^place. With
// |value| = m x 2^q and m odd, |value| / 10^place is m 5^-place 2^(q-place),
// a half only for q = place - 1, and for a positive place only where 5^place
// divides m (then at most 5^10, m having 24 bits).
bool exactly_half(float value, int place) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(std::fabs(value));
  std::uint32_t m = bits & 0x7fffff;
  int q = -149;  // a subnormal's power of two
  if (bits >> 23 != 0) {
    m |= 0x800000;
    q = static_cast<int>(bits >> 23) - 150;
  }
  int zeros = std::countr_zero(m);
  m >>= zeros;
  q += zeros;
  if (q != place - 1) return false;
  if (place <= 0) return true;
  std::uint32_t five_power = 1;
  for (int i = 0; i < place; ++i) {
    if (five_power > m / 5) return false;
    five_power *= 5;
  }
  return m % five_power == 0;
}

// The slow way, for the rare near halves and for more digits than
// seventeen: the full exact expansion (a single has at most 39 whole digits
// and 149 decimals), cut at the place and rounded up when the first digit
// dropped is 5 or more.
RoundedDecimal round_from_expansion(float value, int place) {
  char text[200];
  std::to_chars_result end =
      std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(value)), std::chars_format::fixed, 149);
  std::string_view expansion(text, end.ptr);
  std::size_t point = expansion.find('.');
  std::string_view whole = expansion.substr(0, point);
  std::string_view decimals = expansion.substr(point + 1);
  std::string digits;
  char dropped;
  if (place > 0) {
    // The whole digits above the place, and the one just below it.
    int kept = static_cast<int>(whole.size()) - place;
    if (kept > 0) digits.assign(whole.substr(0, kept));
    dropped = kept >= 0 ? whole[kept] : '0';
  } else {
    digits.assign(whole).append(decimals.substr(0, -place));
    dropped = decimals[-place];
  }
  digits.erase(0, digits.find_first_not_of('0'));
  if (dropped >= '5') add_one(digits);
  return {digits, place};
}

// |value| rounded to a multiple of 10^place, given its seventeen digits.
RoundedDecimal round_with(float value, const Seventeen& s, int place) {
  // How many of the seventeen digits stand at the place or above it.
  int kept = s.exponent - place + 1;
  if (kept > 16) return round_from_expansion(value, place);
  // Below a tenth of the place: far from its half.
  if (kept < 0) return {"", place};
  // The digits dropped against a half: 5 and zeros.
  int order = s.digits[kept] - '5';
  for (int i = kept + 1; order == 0 && i < 17; ++i) order = s.digits[i] - '0';
  RoundedDecimal r{std::string(s.digits, kept), place};
  if (order == 0) {
    // The seventeen digits are a half: the exact value is on it, or a near
    // half that they cannot tell apart.
    if (!exactly_half(value, place)) return round_from_expansion(value, place);
    order = 1;
  }
  if (order > 0) add_one(r.digits);
  return r;
}

}  // namespace

RoundedDecimal round_to_place(float value, int place) {
  if (value == 0.0f) return {"", place};
  return round_with(value, seventeen_digits(value), place);
}

RoundedDecimal round_to_digits(float value, int count) {
  if (value == 0.0f) return {"", 0};
  Seventeen s = seventeen_digits(value);
  RoundedDecimal r = round_with(value, s, s.exponent - count + 1);
  // A carry into a new leading digit leaves count + 1 digits, the last a zero.
  if (static_cast<int>(r.digits.size()) > count) {
    r.digits.pop_back();
    ++r.place;
  }
  return r;
}

}  // namespace console
