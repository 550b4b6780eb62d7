// Decimal rounding of a single's exact binary value, a half going away from
// zero: the one rounding behind free format and templates.
//
// A single is exactly a double, and std::to_chars with a precision writes a
// double's exact value correctly rounded to it: the nearest of the two
// candidates, which is the rounding wanted except on an exact half, where
// to_chars may go either way. An exact half has one digit more than the
// precision, a 5, and no digits after it; the significand and its power of
// two show it without any expansion. Such a value is written with that one
// digit more, which is then exact, and rounded up by hand.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace console {

namespace {

// |value| = m x 2^q with m odd (m = 0 for zero).
struct Binary {
  std::uint32_t m;
  int q;
};

Binary binary_of(float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(std::fabs(value));
  Binary b{bits & 0x7fffff, -149};  // a subnormal's power of two
  if (bits >> 23 != 0) {
    b.m |= 0x800000;
    b.q = static_cast<int>(bits >> 23) - 150;
  }
  if (b.m == 0) return b;
  int zeros = std::countr_zero(b.m);
  b.m >>= zeros;
  b.q += zeros;
  return b;
}

// Whether |value| is exactly an odd multiple of half of 10^-decimals:
// m 2^q 10^decimals = m 5^decimals 2^(q + decimals), with m 5^decimals odd,
// is a half for q = -decimals - 1 alone.
bool half_at_decimals(float value, int decimals) {
  Binary b = binary_of(value);
  return b.m != 0 && b.q == -decimals - 1;
}

// Whether |value| is exactly a half at `count` significant digits: n/2 x
// 10^place with n odd and of count + 1 digits, 2 x 10^(count - 1) <= n <
// 2 x 10^count. With m odd that needs place = q + 1, and then n = m 5^-place
// (a place up to 0) or m / 5^place (a place above 0, where 5^place divides m).
bool half_at_digits(float value, int count) {
  Binary b = binary_of(value);
  if (b.m == 0) return false;
  int place = b.q + 1;
  std::uint64_t low = 2, high = 20;  // n within [low, high)
  for (int i = 1; i < count; ++i) {
    low *= 10;
    high *= 10;
  }
  std::uint64_t n = b.m;
  for (int i = 0; i < -place; ++i) {
    n *= 5;
    if (n >= high) return false;
  }
  for (int i = 0; i < place; ++i) {
    if (n % 5 != 0) return false;
    n /= 5;
  }
  return n >= low && n < high;
}

// The digits of a number written with a point, without the point and the
// leading zeros ("" for zero).
std::string digits_of(char* first, char* last) {
  char* end = std::remove(first, last, '.');
  return std::string(std::find_if(first, end, [](char c) { return c != '0'; }), end);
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

// 10^0 to 10^12, each exact in double.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
constexpr int kExactPowers = 12;

// |value| 10^k rounded to a whole number, a half away from zero, where the
// product in double is exact: |value| = m 2^q with m below 2^24, so
// |value| 10^k = (m 5^k) 2^(q + k), and for k up to 12 m 5^k stays below
// 2^53. Below 2^53 the product's fraction is exact as well.
bool whole_of_product(float value, int k, std::uint64_t& whole) {
  if (k < 0 || k > kExactPowers) return false;
  const double scaled = std::fabs(static_cast<double>(value)) * kPowersOfTen[k];
  if (!(scaled < 9007199254740992.0)) return false;  // 2^53; also NaN and infinity
  whole = static_cast<std::uint64_t>(scaled);
  if (scaled - static_cast<double>(whole) >= 0.5) ++whole;
  return true;
}

// round_to_digits by one exact product, where |value| 10^(count - 1 - e)
// is one (e the exponent of its first digit, 10^e <= |value| < 10^(e+1)).
bool digits_by_product(float value, int count, RoundedDecimal& out) {
  const double a = std::fabs(static_cast<double>(value));
  if (!(a > 0 && a < 1e30) || count < 1 || count > kExactPowers) return false;
  // From the binary exponent, 2^(q-1) <= |value| < 2^q: (q - 1) log10(2)
  // is e or one below it.
  int q = 0;
  std::frexp(a, &q);
  int e = static_cast<int>(std::floor((q - 1) * 0.30102999566398120));
  // At most three tries: the estimate may put e one low, which the
  // product shows.
  for (int tries = 0; tries < 3; ++tries) {
    const int k = count - 1 - e;
    if (k < 0 || k > kExactPowers) return false;
    const double scaled = a * kPowersOfTen[k];
    if (scaled < kPowersOfTen[count - 1]) {
      --e;
      continue;
    }
    if (scaled >= kPowersOfTen[count]) {
      ++e;
      continue;
    }
    std::uint64_t whole = 0;
    whole_of_product(value, k, whole);
    // A carry into a new leading digit: 10^count is 10^(count - 1) a place up.
    if (whole == static_cast<std::uint64_t>(kPowersOfTen[count])) {
      whole /= 10;
      ++e;
    }
    char text[24];
    out.digits.assign(text, std::to_chars(text, text + sizeof text, whole).ptr);
    out.place = e - count + 1;
    return true;
  }
  return false;
}

}  // namespace

bool scaled_to_whole(float value, int decimals, std::uint64_t& whole) {
  return whole_of_product(value, decimals, whole);
}

RoundedDecimal round_to_decimals(float value, int decimals) {
  bool half = half_at_decimals(value, decimals);
  // "w.ddd": at most 39 whole digits and 149 decimals.
  char text[200];
  std::to_chars_result end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(value)),
                                           std::chars_format::fixed, decimals + (half ? 1 : 0));
  std::string digits = digits_of(text, end.ptr);
  if (half) {
    digits.pop_back();  // the 5
    add_one(digits);
  }
  return {digits, -decimals};
}

RoundedDecimal round_to_digits(float value, int count) {
  if (value == 0.0f) return {"", 0};
  if (RoundedDecimal by_product; digits_by_product(value, count, by_product)) return by_product;
  bool half = half_at_digits(value, count);
  // "d.ddde-xx": count + 1 digits at most, the point and the exponent.
  char text[160];
  std::to_chars_result end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(value)),
                                           std::chars_format::scientific, count - 1 + (half ? 1 : 0));
  char* e = std::find(text, end.ptr, 'e');
  std::string digits = digits_of(text, e);
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end.ptr, exponent);
  if (half) {
    digits.pop_back();  // the 5
    add_one(digits);
  }
  // A carry into a new leading digit leaves count + 1 digits, the last a zero.
  if (static_cast<int>(digits.size()) > count) {
    digits.pop_back();
    ++exponent;
  }
  return {digits, exponent - count + 1};
}

}  // namespace console
